#pragma once

#include <QObject>
#include <QString>

class MenuContent;
class QSystemTrayIcon;

/// The tray item: present while `showMenuBar` is on, its symbol following the dictation state, its
/// menu the `MenuContent`.
class TrayItem : public QObject
{
    Q_OBJECT
public:
    enum class Symbol { idle, recording, processing };

    explicit TrayItem(QObject *parent = nullptr);
    ~TrayItem() override;

    bool isShown() const;
    QString symbolName() const { return m_symbolName; }
    MenuContent *content() const { return m_content; }
    QSystemTrayIcon *trayIcon() const { return m_icon; }

    /// "waveform", "waveform.circle.fill" or "waveform.circle".
    static QString symbolFor(Symbol symbol);
    void setSymbol(Symbol symbol);

private:
    void followSetting();

    QSystemTrayIcon *m_icon = nullptr;
    MenuContent *m_content = nullptr;
    QString m_symbolName;
};
