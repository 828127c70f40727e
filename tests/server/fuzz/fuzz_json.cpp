// JSON request bodies: Request::jsonBody and the json:: readers over every value.
#include "http/Http.h"
#include "util/Json.h"
#include "util/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>

#include <cstdint>

using namespace solvane::server;

namespace {

void visit(const QJsonValue& v, int depth) {
    // Values at depth 0 to 64 are read and deeper ones are dropped, which bounds the recursion of
    // this walk whatever the nesting of the input.
    if (depth > 64) {
        return;
    }
    bool ok = false;
    (void)json::text(v);
    (void)json::integer(v, 0, &ok);
    (void)json::decimal(v);
    (void)json::orNull(json::text(v));
    if (v.isArray()) {
        for (const QJsonValue& x : v.toArray()) {
            visit(x, depth + 1);
        }
    } else if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            (void)json::stableId(it.key());
            visit(it.value(), depth + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    Request req;
    req.body = QByteArray(reinterpret_cast<const char*>(bytes), qsizetype(size));
    // ApiError is the expected way for jsonBody to refuse a body. An exception of another type
    // would leave the function and end the run as a finding.
    try {
        const QJsonObject o = req.jsonBody();
        visit(o, 0);
    } catch (const ApiError&) {
    }
    return 0;
}
