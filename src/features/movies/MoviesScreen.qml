// Not "ComponentBehavior: Bound": CatalogueView instantiates the delegate from its own file.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.Movies
import Solvane.Screen

// The movies tab. Everything it shows comes from MoviesController; this file lays it out.
Item {
    id: screen

    MoviesController {
        id: movies
    }

    // A search's "See all": the tab shows what matches the same words.
    function searchFor(words: string) {
        movies.search.text = words;
        movies.search.submit();
    }

    ScreenHost {
        controller: movies
    }

    EmptyState {
        objectName: "noProfileState"
        anchors.fill: parent
        visible: !movies.hasProfile
        icon: "avatar-default-symbolic"
        title: qsTr("No profile selected")
        message: qsTr("Add or select an IPTV profile to browse movies.")
        GradientButton {
            objectName: "manageProfilesButton"
            label: App.strings.t("my_profiles")
            iconName: "avatar-default-symbolic"
            pressAction: () => movies.manageProfiles()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.topMargin: 12
        spacing: 4
        visible: movies.hasProfile

        SearchField {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            search: movies.search
        }

        CategoryChips {
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Layout.preferredHeight: 48
            choice: movies.categories
            allLabel: qsTr("All")
            onChosen: (row) => movies.selectCategoryRow(row)
        }

        CatalogueView {
            id: grid
            objectName: "movieGrid"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            Layout.rightMargin: 0
            records: movies.movies
            columns: movies.columnsFor(screen.width)
            // Each tile is a 2:3 poster above 52 of text, 12 apart.
            readonly property real tileWidth: Math.floor(grid.width / Math.max(1, grid.columns)) - 12
            cellHeight: grid.tileWidth * 1.5 + 52 + 12
            emptyIcon: "emblem-videos-symbolic"
            countText: movies.movies.total >= 0 ? qsTr("%Ln movie(s)", "", movies.movies.total) : ""
            //: The search word of the string table and what was searched for.
            emptyTitle: movies.search.query.length > 0
                        ? qsTr("%1: \"%2\"").arg(App.strings.t("search")).arg(movies.search.query)
                        : App.strings.t("movies")
            emptyMessage: movies.search.query.length > 0 ? qsTr("No movies match your search.")
                                                         : qsTr("No movies found in this category.")
            refreshAction: () => movies.refreshAll()
            delegate: FocusScope {
                id: cell
                required property int index
                required property string title
                required property string poster
                required property var year
                required property var rating
                required property bool favorite
                width: GridView.view.cellWidth
                height: GridView.view.cellHeight
                MovieCard {
                    focus: true
                    y: 6
                    width: cell.width - 12
                    height: cell.height - 12
                    title: cell.title
                    poster: cell.poster
                    year: cell.year
                    rating: cell.rating
                    favorite: cell.favorite
                    onTapped: movies.openMovie(cell.index)
                }
            }
        }
    }
}
