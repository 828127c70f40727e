#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace solvane {

// What a catalogue item is. The service, the sync queue and the local database all name it
// by the same lower-case word ("channel", "movie", "episode", "series"), so those words
// never change; code compares the enum instead of spelling them.
enum class ItemType { Channel, Movie, Episode, Series };

// The word the service and the database use.
QString itemTypeName(ItemType type);
// The type a word names; nothing for a word that names none.
std::optional<ItemType> itemTypeFromName(QStringView name);

} // namespace solvane
