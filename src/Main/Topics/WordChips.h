#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

/// Words as chips on capsules of a tint, four to a row: words 1 to 4 on the first row, 5 to 8 on
/// the next. A row too narrow for its four chips wraps rather than clipping them.
class WordChips : public QWidget
{
    Q_OBJECT
public:
    explicit WordChips(QWidget *parent = nullptr);

    void setWords(const QStringList &words, const QColor &tint);
    QStringList words() const { return m_words; }
    QColor tint() const { return m_tint; }

    static constexpr int perRow = 4;

private:
    QStringList m_words;
    QColor m_tint;
};
