#pragma once

#include "Capture/Practice/PracticeController.h"

#include "App/Style/Theme.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

/// The sheet in which the user practises one drill: two recorded attempts, what was measured in
/// each, a target for the second try, and the two compared. It owns the drill's controller and
/// lets go of it the moment it closes, however it closes (its button, Escape, the window going
/// away): the microphone stops, and a transcription still running finds no sheet to report to.
class PracticeSheet : public QDialog
{
    Q_OBJECT
public:
    /// `services` makes the controller's recorder and engine; an empty function gives a controller
    /// that cannot start the microphone.
    PracticeSheet(const PracticeExercise &exercise, const std::function<PracticeController::Services()> &services,
                  QWidget *parent = nullptr);
    ~PracticeSheet() override;

    /// The drill's controller; null once the sheet has closed.
    PracticeController *controller() const { return m_controller.get(); }
    PracticeExercise exercise() const { return m_exercise; }

    void done(int result) override;

private:
    void scheduleRebuild();
    void rebuild();
    QWidget *header(QWidget *parent);
    QWidget *recordArea(QWidget *parent);
    QWidget *attemptCard(int index, const AttemptResult &attempt, QWidget *parent);
    QWidget *comparisonCard(const AttemptResult &first, const AttemptResult &second, QWidget *parent);
    QWidget *comparisonRow(const QString &label, int first, int second, bool lowerIsBetter, QWidget *parent);
    QWidget *metric(const QString &value, const QString &label, QWidget *parent);
    QWidget *noteBox(const QString &objectName, const QString &symbol, int symbolSize, const DynamicColor &tint,
                     qreal opacity, const QString &text, QWidget *parent);
    QWidget *buttonRow(QWidget *parent);

    const PracticeExercise m_exercise;
    std::unique_ptr<PracticeController> m_controller;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    QLabel *m_listening = nullptr;
    bool m_rebuildPending = false;
};
