#pragma once

#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPainter;
class QVBoxLayout;

/// The titled panel in which the content pages place each of their sections: a rounded card with
/// the title at the top left, optionally a control and a grey note chip at the right of the title
/// row, and the section's content below.
///
/// ```
/// auto *card = new Card(QStringLiteral("Top topics"));
/// card->setTrailingText(QStringLiteral("last 30 days"));
/// card->content()->addWidget(list);
/// ```
class Card : public QFrame
{
    Q_OBJECT
public:
    explicit Card(const QString &title, QWidget *parent = nullptr);

    QLabel *titleLabel() const { return m_title; }
    /// The note chip at the right end of the title row; hidden while its text is empty.
    QLabel *trailingChip() const { return m_chip; }
    void setTrailingText(const QString &text);
    /// Places a control in the title row, before the note chip.
    void addTrailingWidget(QWidget *control);
    /// Where the section's content goes, under the title row.
    QVBoxLayout *content() const { return m_content; }
    /// On: the card takes all the height it is offered and keeps its content at the top (two
    /// cards side by side then share one height).
    void setFillHeight(bool fill);

    /// Paints the card's rounded fill and its border inside `area`; tiles share the look.
    static void paintPanel(QPainter &painter, const QRect &area, const QPalette &palette);

    static constexpr int radius = 16;
    static constexpr int inset = 14;
    static constexpr int spacing = 10;
    /// Between the title, the trailing controls and the chip.
    static constexpr int headingSpacing = 8;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title = nullptr;
    QLabel *m_chip = nullptr;
    QHBoxLayout *m_heading = nullptr;
    QVBoxLayout *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
    bool m_fillHeight = false;
};
