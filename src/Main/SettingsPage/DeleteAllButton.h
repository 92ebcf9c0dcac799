#pragma once

#include <QColor>
#include <QPushButton>

/// The red capsule button that starts the deletion of all data: red text at medium weight on red
/// at a seventh of its strength.
class DeleteAllButton : public QPushButton
{
    Q_OBJECT
public:
    explicit DeleteAllButton(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Colors
    {
        QColor text;
        QColor fill;
    };
    /// The text and capsule colours in a light or dark window.
    static Colors colors(bool dark);
};
