#pragma once

#include "App/Style/Theme.h"

#include <QFrame>
#include <QPixmap>

class QLabel;
class QVBoxLayout;
class SymbolLabel;

/// The panel that holds one group of settings: a tinted symbol chip beside a bold title and a
/// short subtitle, and the group's rows below.
///
/// ```
/// auto *card = new SettingsCard(QStringLiteral("mic.fill"), Theme::chartLime(),
///                               QStringLiteral("Audio"), QStringLiteral("How you speak."));
/// card->content()->addWidget(new SettingsRow(QStringLiteral("Microphone"), {}, picker));
/// ```
class SettingsCard : public QFrame
{
    Q_OBJECT
public:
    SettingsCard(const QString &symbol, const DynamicColor &tint, const QString &title, const QString &subtitle,
                 QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    QLabel *subtitleLabel() const { return m_subtitle; }
    SymbolLabel *symbolLabel() const { return m_symbol; }
    /// Where the card's rows go.
    QVBoxLayout *content() const { return m_content; }

    static constexpr int radius = 16;
    static constexpr int inset = 16;
    static constexpr int spacing = 12;
    static constexpr int chipSize = 34;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    DynamicColor m_tint;
    // The panel and chip drawn once per size and look: whole-window repaints (the splash fading,
    // scrolling) then only copy it.
    QPixmap m_panel;
    QString m_panelKey;
    QWidget *m_chip = nullptr;
    SymbolLabel *m_symbol = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_subtitle = nullptr;
    QVBoxLayout *m_content = nullptr;
};
