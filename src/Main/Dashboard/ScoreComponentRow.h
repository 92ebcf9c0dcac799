#pragma once

#include <QWidget>

class CapsuleBar;
class QLabel;

/// One dimension of the opened-up score card: its name and "72 of 100, weighs 19%", a bar of its
/// value over a neutral track, and one line of evidence.
class ScoreComponentRow : public QWidget
{
    Q_OBJECT
public:
    explicit ScoreComponentRow(const QString &name, QWidget *parent = nullptr);

    /// `weight` is the row's share of the blend, 0 to 1.
    void setScore(double kept, double of, double weight, const QString &detail);

    QLabel *nameLabel() const { return m_name; }
    QLabel *captionLabel() const { return m_caption; }
    QLabel *detailLabel() const { return m_detail; }
    CapsuleBar *bar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void elideDetail();

    QLabel *m_name = nullptr;
    QLabel *m_caption = nullptr;
    CapsuleBar *m_bar = nullptr;
    QLabel *m_detail = nullptr;
    QString m_detailText;
};
