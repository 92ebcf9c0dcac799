#pragma once

#include <QWidget>

class QLabel;

/// The dashed drop target of the file-transcription window: takes the first dropped local file and
/// shows the current file's name.
class FileDropZone : public QWidget
{
    Q_OBJECT
public:
    explicit FileDropZone(QWidget *parent = nullptr);

    void setFileName(const QString &fileName);
    bool isTargeted() const { return m_targeted; }

Q_SIGNALS:
    void fileDropped(const QString &path);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void setTargeted(bool targeted);

    QLabel *m_symbol = nullptr;
    QLabel *m_name = nullptr;
    bool m_targeted = false;
};
