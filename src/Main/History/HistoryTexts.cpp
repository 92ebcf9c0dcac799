/*
 * Turns the history page's numbers and dates into display strings. The number helpers round or
 * truncate and turn non-finite or huge values into a safe result, while the two date helpers share
 * one ICU formatter path with formatters kept per thread.
 */
#include "Main/History/HistoryTexts.h"

#include <QLocale>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Round half away from zero, as the texts ask; std::round does exactly that.
qint64 roundedWhole(double value)
{
    // Non-finite values and values of 9e15 or more, just under 2^53 where doubles stop holding
    // every whole number, read as zero, so the cast always stays within range.
    if (!std::isfinite(value) || std::fabs(value) >= 9.0e15)
        return 0;
    return qint64(std::round(value));
}

QString formatDate(const QDateTime &date, icu::DateFormat::EStyle dateStyle, const QTimeZone &zone,
                   const QString &localeName)
{
    if (!date.isValid())
        return {};
    const QByteArray locale = (localeName.isEmpty() ? QLocale::system().name() : localeName).toUtf8();
    // Formatters are costly to make and not safe to share between threads: one per thread, made
    // again only when the style, locale or zone changes.
    struct Cached
    {
        icu::DateFormat::EStyle style;
        QByteArray locale;
        QByteArray zone;
        std::unique_ptr<icu::DateFormat> format;
    };
    // One slot for the long style and one for any other, so alternating between longDate and
    // abbreviatedDate does not rebuild a formatter on each call.
    thread_local Cached cached[2];
    Cached &slot = cached[dateStyle == icu::DateFormat::kLong ? 0 : 1];
    // An invalid zone is formatted in UTC.
    const QByteArray zoneId = zone.isValid() ? zone.id() : QByteArrayLiteral("UTC");
    if (!slot.format || slot.style != dateStyle || slot.locale != locale || slot.zone != zoneId) {
        slot.format.reset(icu::DateFormat::createDateTimeInstance(dateStyle, icu::DateFormat::kShort,
                                                                  icu::Locale(locale.constData())));
        // If ICU cannot make a formatter, the ISO date from Qt is returned; the slot stays empty
        // and is tried again on the next call.
        if (!slot.format)
            return date.toString(Qt::ISODate);
        icu::UnicodeString id = icu::UnicodeString::fromUTF8(icu::StringPiece(zoneId.constData(), zoneId.size()));
        // The formatter takes ownership of the zone it is given.
        slot.format->adoptTimeZone(icu::TimeZone::createTimeZone(id));
        slot.style = dateStyle;
        slot.locale = locale;
        slot.zone = zoneId;
    }
    icu::UnicodeString out;
    slot.format->format(UDate(date.toMSecsSinceEpoch()), out);
    // ICU and QString both hold UTF-16, so the buffer is copied across unit for unit.
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}

} // namespace

namespace HistoryTexts {

QString sortLabel(HistorySort sort)
{
    switch (sort) {
    case HistorySort::newest: return QStringLiteral("Newest first");
    case HistorySort::oldest: return QStringLiteral("Oldest first");
    case HistorySort::longest: return QStringLiteral("Most words");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

QString durationText(qint64 durationMs)
{
    // Seconds are truncated: 59999 ms reads "59s" and 65000 ms reads "1m 5s".
    const qint64 s = durationMs / 1000;
    if (durationMs < 60000)
        return QString::number(s) + QLatin1Char('s');
    return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + QLatin1Char('s');
}

QString changeText(const DictationSession &session)
{
    if (!session.cleanupApplied)
        return QStringLiteral("raw, cleanup off");
    // A ratio of 0.004 rounds to 0 and reads "already clean"; 0.125 rounds to 13.
    const qint64 percent = roundedWhole(session.changeRatio * 100);
    if (percent == 0)
        return QStringLiteral("already clean");
    return QString::number(percent) + QStringLiteral("% changed");
}

QString timeText(double seconds)
{
    const qint64 r = roundedWhole(seconds);
    // 125.5 seconds rounds to 126 and reads "2:06", the seconds padded to two digits.
    return QString::number(r / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(r % 60, 2, 10, QLatin1Char('0'));
}

QString paceText(double wordsPerMinute)
{
    if (!std::isfinite(wordsPerMinute) || std::fabs(wordsPerMinute) >= double(std::numeric_limits<qint64>::max()))
        return QStringLiteral("\u2013 wpm");
    // Truncated toward zero: 142.9 reads "142 wpm".
    return QString::number(qint64(std::trunc(wordsPerMinute))) + QStringLiteral(" wpm");
}

QString speedText(double rate)
{
    // Rates are compared exactly, so only 1.0 and 1.5 get their own figure.
    const QString figure = rate == 1.0   ? QStringLiteral("1")
                           : rate == 1.5 ? QStringLiteral("1.5")
                                         : QStringLiteral("2");
    return figure + QChar(0x00D7);
}

QString longDate(const QDateTime &date, const QTimeZone &zone, const QString &localeName)
{
    return formatDate(date, icu::DateFormat::kLong, zone, localeName);
}

QString abbreviatedDate(const QDateTime &date, const QTimeZone &zone, const QString &localeName)
{
    return formatDate(date, icu::DateFormat::kMedium, zone, localeName);
}

} // namespace HistoryTexts
