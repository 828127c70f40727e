#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

namespace solvane::server {

// One programme as an XMLTV guide gives it, times in UTC seconds.
struct XmltvProgramme {
    QString channel; // the guide's channel id
    qint64 start = 0;
    qint64 stop = 0; // 0 when the guide gives none
    QString title;
    QString description;
};

struct XmltvStats {
    qint64 channels = 0;
    qint64 programmes = 0;
    qint64 badTimes = 0; // programmes skipped for a start that does not read
    bool wellFormed = true;
    QString error; // the reader's complaint when not well formed
};

// "YYYYMMDDhhmmss +HHMM" (seconds, minutes or the offset may be missing; no
// offset means UTC; "+HH:MM" and "Z" are read too) -> seconds since the epoch.
bool parseXmltvTime(QStringView text, qint64* secs);

// Reads an XMLTV document from `in` with a streaming reader: one channel or
// programme at a time is held, never the document. Channels come with their
// display names; programmes with the first title and description (entities
// decoded, markup not interpreted). Returns false when the document is not
// well formed (what was read before the fault has been delivered).
bool readXmltv(QIODevice& in,
               const std::function<void(const QString& id, const QStringList& names)>& onChannel,
               const std::function<void(XmltvProgramme&&)>& onProgramme, XmltvStats* stats = nullptr);

} // namespace solvane::server
