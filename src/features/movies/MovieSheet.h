#pragma once

#include "lib/core/models/CatalogModels.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace solvane {

class DialogRequest;

// What may change on a movie's sheet while it is open: its favourite mark, flipped by the
// sheet's own button (and back again when storing it fails).
class MovieSheetState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made with a movie sheet request")
    Q_PROPERTY(bool favorite READ favorite NOTIFY favoriteChanged)
public:
    explicit MovieSheetState(bool favorite, QObject* parent = nullptr)
        : QObject(parent), m_favorite(favorite) {}
    bool favorite() const { return m_favorite; }
    void setFavorite(bool favorite) {
        if (favorite != m_favorite) {
            m_favorite = favorite;
            emit favoriteChanged();
        }
    }
signals:
    void favoriteChanged();

private:
    bool m_favorite;
};

// The details sheet of one movie (kind "movie", shown by movies/MovieSheet.qml), for every
// screen that lists movies. Its answer: accepted means "Play"/"Resume" was pressed; the
// favourite button triggers the action "favorite" and leaves the sheet open, and the screen
// sets the new mark on movieSheetState(request).
namespace movie_sheet {

inline constexpr const char* kind = "movie";
inline constexpr const char* favoriteAction = "favorite";

// `resumeSeconds` 0 or less: no resume point ("Play").
DialogRequest* request(const MovieModel& movie, qint64 resumeSeconds, bool favorite);
MovieSheetState* state(DialogRequest* request);

// 307 s -> "05:07"; 3725 s -> "1:02:05".
QString formatDuration(qint64 seconds);
QString playLabel(qint64 resumeSeconds);

} // namespace movie_sheet

} // namespace solvane
