#include "importers/guide/Xmltv.h"

#include <QXmlStreamReader>

namespace solvane::server {

namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian), without the
// time zone machinery of QDateTime: a guide has hundreds of thousands of times.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d) {
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

bool digits(QStringView s, qsizetype from, qsizetype n, int* out) {
    if (from + n > s.size()) {
        return false;
    }
    int v = 0;
    for (qsizetype i = from; i < from + n; ++i) {
        const QChar c = s[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        v = v * 10 + (c.unicode() - '0');
    }
    *out = v;
    return true;
}

// Limits of what a guide's text may hold; guides can send anything.
constexpr qsizetype kMaxTitleChars = 1000;
constexpr qsizetype kMaxDescriptionChars = 8000;

} // namespace

bool parseXmltvTime(QStringView text, qint64* secs) {
    const QStringView s = text.trimmed();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(s, 0, 4, &year) || !digits(s, 4, 2, &month) || !digits(s, 6, 2, &day)) {
        return false;
    }
    qsizetype i = 8;
    if (digits(s, i, 2, &hour)) {
        i += 2;
        if (digits(s, i, 2, &minute)) {
            i += 2;
            if (digits(s, i, 2, &second)) {
                i += 2;
            }
        }
    }
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    qint64 offset = 0;
    QStringView rest = s.mid(i).trimmed();
    if (!rest.isEmpty() && (rest[0] == QLatin1Char('+') || rest[0] == QLatin1Char('-'))) {
        const int sign = rest[0] == QLatin1Char('-') ? -1 : 1;
        QString compact = rest.mid(1).toString();
        compact.remove(QLatin1Char(':'));
        int oh = 0, om = 0;
        if (!digits(compact, 0, 2, &oh)) {
            return false;
        }
        if (compact.size() >= 4 && !digits(compact, 2, 2, &om)) {
            return false;
        }
        if (oh > 18 || om > 59) {
            return false;
        }
        offset = sign * (oh * 3600 + om * 60);
    }
    // A local time of +0300 is three hours ahead of UTC: subtract the offset.
    *secs = daysFromCivil(year, unsigned(month), unsigned(day)) * 86400 + hour * 3600 + minute * 60 + second -
            offset;
    return true;
}

bool readXmltv(QIODevice& in, const std::function<void(const QString&, const QStringList&)>& onChannel,
               const std::function<void(XmltvProgramme&&)>& onProgramme, XmltvStats* stats) {
    XmltvStats local;
    XmltvStats& st = stats ? *stats : local;
    QXmlStreamReader xml(&in);
    // Guides declare a DTD they never ship; its entities are not ours to fetch.
    xml.setNamespaceProcessing(false);
    // An element's text, children's included, kept to `max` characters as it is
    // read (never the whole of it first).
    auto clipped = [&xml](qsizetype max) {
        QString s;
        int depth = 1;
        while (depth > 0 && !xml.atEnd()) {
            switch (xml.readNext()) {
            case QXmlStreamReader::Characters:
            case QXmlStreamReader::EntityReference:
                if (s.size() < max + 64) {
                    s += xml.text().left(max + 64 - s.size());
                }
                break;
            case QXmlStreamReader::StartElement:
                ++depth;
                break;
            case QXmlStreamReader::EndElement:
                --depth;
                break;
            default:
                break;
            }
        }
        s = s.trimmed();
        if (s.size() > max) {
            s.truncate(max);
        }
        return s;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        const QStringView name = xml.name();
        if (name == QLatin1String("channel")) {
            const QString id = xml.attributes().value(QLatin1String("id")).toString().trimmed();
            QStringList names;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("display-name") && names.size() < 16) {
                    names.append(clipped(kMaxTitleChars));
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (!id.isEmpty()) {
                ++st.channels;
                onChannel(id, names);
            }
        } else if (name == QLatin1String("programme")) {
            const QXmlStreamAttributes a = xml.attributes();
            XmltvProgramme p;
            p.channel = a.value(QLatin1String("channel")).toString().trimmed();
            const bool timed = parseXmltvTime(a.value(QLatin1String("start")), &p.start);
            const QStringView stop = a.value(QLatin1String("stop"));
            if (stop.isEmpty() || !parseXmltvTime(stop, &p.stop)) {
                p.stop = 0;
            }
            bool haveTitle = false, haveDescription = false;
            while (xml.readNextStartElement()) {
                const QStringView child = xml.name();
                if (child == QLatin1String("title") && !haveTitle) {
                    p.title = clipped(kMaxTitleChars);
                    haveTitle = !p.title.isEmpty();
                } else if (child == QLatin1String("desc") && !haveDescription) {
                    p.description = clipped(kMaxDescriptionChars);
                    haveDescription = !p.description.isEmpty();
                } else {
                    xml.skipCurrentElement();
                }
            }
            if (xml.hasError()) {
                break;
            }
            if (!timed) {
                ++st.badTimes;
                continue;
            }
            if (p.channel.isEmpty()) {
                continue;
            }
            ++st.programmes;
            onProgramme(std::move(p));
        }
    }
    if (xml.hasError()) {
        st.wellFormed = false;
        st.error = xml.errorString();
        return false;
    }
    return true;
}

} // namespace solvane::server
