// Not "ComponentBehavior: Bound": the rows (HomeRail) make these delegates, and Qt 6.4
// refuses bound components made by views of another file.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Home
import Solvane.Screen
import Solvane.Controls

// The home tab: six rows of the active profile. Everything it shows comes from
// HomeTabController; this file only lays it out.
Item {
    id: screen

    objectName: "homeTab"

    // "See all": the shell shows that tab.
    signal tabRequested(string key)

    readonly property var keyHelp: [
        { keys: KeyGuide.leftRight, action: qsTr("Along a row") },
        { keys: KeyGuide.upDown, action: qsTr("From row to row") },
        { keys: "Enter", action: qsTr("Play or open the card") }
    ]

    // Holding the focus while its rows load (a page that opened on it), it hands the focus to
    // the first row that arrives.
    function passFocusOn() {
        if (KeyboardNavigation.focusedIn(screen) !== screen)
            return;
        const first = KeyboardNavigation.firstIn(column);
        if (first)
            first.forceActiveFocus();
    }

    HomeTabController {
        id: home
        // Coming back to the tab (from the player, another page or tab) reloads what was played.
        shown: screen.visible
        onTabRequested: key => screen.tabRequested(key)
    }
    ScreenHost {
        controller: home
    }

    EmptyState {
        objectName: "homeNoProfile"
        anchors.fill: parent
        visible: home.view === HomeTabController.NoProfile
        icon: "avatar-default-symbolic"
        title: qsTr("No profile selected")
        message: qsTr("Add or choose an IPTV profile to start watching.")
        GradientButton {
            objectName: "homeProfilesButton"
            label: App.strings.t("my_profiles")
            iconName: "tv"
            pressAction: () => home.manageProfiles()
        }
    }

    // The empty library and the failure: a page that can always be pulled to refresh.
    Flickable {
        id: notice

        objectName: "homeNotice"
        anchors.fill: parent
        visible: home.view === HomeTabController.Empty || home.view === HomeTabController.Error
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        contentWidth: width
        contentHeight: Math.max(height, noticeBlock.height)
        onDragEnded: {
            if (notice.contentY - notice.originY < -72)
                home.refresh();
        }

        Item {
            id: noticeBlock

            width: notice.width
            height: Math.max(notice.height, screen.Window.height * 0.7)

            EmptyState {
                objectName: "homeEmpty"
                anchors.fill: parent
                visible: home.view === HomeTabController.Empty
                icon: "emblem-videos-symbolic"
                title: qsTr("Nothing to show yet")
                message: qsTr("Your channels, movies and series will appear here once your playlist finishes syncing. Pull down to refresh.")
                SvButton {
                    objectName: "homeRefreshButton"
                    kind: "outlined"
                    iconName: "view-refresh-symbolic"
                    text: App.strings.t("refresh")
                    enabled: !home.busy
                    onClicked: home.refresh()
                }
            }
            ErrorView {
                objectName: "homeError"
                anchors.fill: parent
                visible: home.view === HomeTabController.Error
                message: home.errorText
                retryAction: () => home.refresh()
            }
        }
        PullToRefreshHint {
            flickable: notice
        }
    }

    Flickable {
        id: rowsView

        objectName: "homeRows"
        anchors.fill: parent
        visible: home.view === HomeTabController.Rows
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.DragAndOvershootBounds
        contentWidth: width
        contentHeight: column.implicitHeight + 24
        clip: true
        ScrollBar.vertical: SvScrollBar {}
        onDragEnded: {
            if (rowsView.contentY - rowsView.originY < -72)
                home.refresh();
        }

        ColumnLayout {
            id: column

            width: rowsView.width
            spacing: 4
            // Up and down go from row to row; a row's own arrows go along it.
            ArrowKeys.orientation: Qt.Vertical
            onImplicitHeightChanged: Qt.callLater(screen.passFocusOn)

            HomeRail {
                objectName: "continueRail"
                Layout.fillWidth: true
                records: home.continueWatching
                title: App.strings.t("continue_watching")
                delegate: HomeCard {
                    required property int index
                    required property var model
                    objectName: "continueCard"
                    icon: "media-playback-start-symbolic"
                    resumable: true
                    progress: model.progress
                    onTapped: home.openContinue(index)
                }
            }
            HomeRail {
                objectName: "recentRail"
                Layout.fillWidth: true
                records: home.recentlyPlayed
                title: App.strings.t("recently_played")
                delegate: HomeCard {
                    required property int index
                    required property var model
                    objectName: "recentCard"
                    icon: model.icon
                    onTapped: home.openRecent(index)
                }
            }
            HomeRail {
                objectName: "favoritesRail"
                Layout.fillWidth: true
                records: home.favorites
                title: App.strings.t("favorites")
                delegate: HomeCard {
                    required property int index
                    required property var model
                    objectName: "favoriteCard"
                    icon: model.icon
                    onTapped: home.openFavorite(index)
                }
            }
            HomeRail {
                objectName: "liveRail"
                Layout.fillWidth: true
                records: home.live
                title: App.strings.t("live_tv")
                rowHeight: 132
                seeAllAction: () => home.seeAll("live")
                delegate: HomeCard {
                    required property int index
                    required property string name
                    required property string logo
                    objectName: "channelCard"
                    title: name
                    poster: logo
                    icon: "tv"
                    imageHeight: 80
                    radius: 10
                    onTapped: home.openChannel(index)
                }
            }
            HomeRail {
                objectName: "moviesRail"
                Layout.fillWidth: true
                records: home.movies
                title: App.strings.t("movies")
                rowHeight: 248
                seeAllAction: () => home.seeAll("movie")
                delegate: MovieCard {
                    required property int index
                    required property var model
                    width: 130
                    year: model.year
                    rating: model.rating
                    onTapped: home.openMovie(index)
                }
            }
            HomeRail {
                objectName: "seriesRail"
                Layout.fillWidth: true
                records: home.series
                title: App.strings.t("series")
                seeAllAction: () => home.seeAll("series")
                delegate: SeriesCard {
                    required property int index
                    required property var model
                    width: 130
                    height: 240
                    year: model.year
                    onTapped: home.openSeries(index)
                }
            }
        }
        PullToRefreshHint {
            flickable: rowsView
        }
    }

    SvBusyIndicator {
        objectName: "homeRefreshing"
        anchors.top: parent.top
        anchors.topMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        diameter: 24
        strokeWidth: 3
        visible: home.busy && home.view !== HomeTabController.NoProfile
                 && (home.view !== HomeTabController.Rows || home.continueWatching.count + home.recentlyPlayed.count
                     + home.favorites.count + home.live.count + home.movies.count + home.series.count > 0)
        running: visible
    }
}
