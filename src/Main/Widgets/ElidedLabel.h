#pragma once

#include <QLabel>

/// A plain text that takes the width its layout gives it and ends in "…" when that is too little,
/// after at most `maximumLines()` lines, with the whole text in its tooltip and accessible name.
/// It never asks for more than the width of "…", so a long name cannot push its row past the
/// edge of the page. Texts come from users and other programs: never read as markup.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text = {}, QWidget *parent = nullptr);

    void setFullText(const QString &text);
    QString fullText() const { return m_fullText; }
    /// 1 (the default) keeps the text on one line; more lets it wrap at word boundaries.
    void setMaximumLines(int lines);
    int maximumLines() const { return m_maximumLines; }
    /// Whether the shown text is shorter than the whole.
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    /// The width the text is laid out in when the label is `width` wide.
    int textWidth(int width) const;
    /// The frame around the text: margins and contents margins.
    int frameWidth() const;
    int frameHeight() const;
    void elide();

    QString m_fullText;
    int m_maximumLines = 1;
};
