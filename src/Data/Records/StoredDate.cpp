#include "Data/Records/StoredDate.h"

namespace StoredDate {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
}

QString toText(const QDateTime &date)
{
    return date.toUTC().toString(kFormat);
}

namespace {

/// The stored form read directly: a whole history is read at once (the dashboard's "all"), and
/// Qt's format parser costs some tens of microseconds per date. Nothing when the text is not
/// exactly a valid date in the stored form; the general parser then decides.
char16_t codeOf(QChar c)
{
    return c.unicode();
}

char16_t codeOf(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Text>
QDateTime fromStoredForm(Text text)
{
    if (text.size() != 23)
        return {};
    static constexpr char shape[] = "dddd-dd-dd dd:dd:dd.ddd";
    const auto code = [&](int i) { return codeOf(text[i]); };
    for (int i = 0; i < 23; ++i) {
        const char16_t c = code(i);
        if (shape[i] == 'd' ? (c < u'0' || c > u'9') : c != char16_t(shape[i]))
            return {};
    }
    const auto number = [&](int from, int digits) {
        int n = 0;
        for (int i = from; i < from + digits; ++i)
            n = n * 10 + (code(i) - u'0');
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2), number(20, 3));
    if (!date.isValid() || !time.isValid() || date.year() < 1)
        return {};
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime fromText(QByteArrayView utf8)
{
    if (const QDateTime fast = fromStoredForm(utf8); fast.isValid())
        return fast;
    return fromText(QString::fromUtf8(utf8));
}

QDateTime fromText(const QString &text)
{
    if (const QDateTime fast = fromStoredForm(QStringView(text)); fast.isValid())
        return fast;
    QDateTime d = QDateTime::fromString(text, kFormat);
    if (!d.isValid()) {
        // Tolerate a stored value without milliseconds.
        d = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    if (!d.isValid())
        return {};
    d.setTimeSpec(Qt::UTC);
    return d;
}

} // namespace StoredDate
