#include "lib/core/models/ItemType.h"

namespace solvane {

namespace {
struct Name {
    ItemType type;
    const char16_t* word;
};
constexpr Name names[] = {
    {ItemType::Channel, u"channel"},
    {ItemType::Movie, u"movie"},
    {ItemType::Episode, u"episode"},
    {ItemType::Series, u"series"},
};
} // namespace

QString itemTypeName(ItemType type) {
    for (const Name& n : names) {
        if (n.type == type) {
            return QString::fromUtf16(n.word);
        }
    }
    return {};
}

std::optional<ItemType> itemTypeFromName(QStringView name) {
    for (const Name& n : names) {
        if (name == QStringView(n.word)) {
            return n.type;
        }
    }
    return std::nullopt;
}

} // namespace solvane
