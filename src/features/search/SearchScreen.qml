// Not "ComponentBehavior: Bound": the sections (ResultSection) make these delegates, and
// Qt 6.4 refuses bound components made by views of another file.
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Search
import Solvane.Screen
import Solvane.Controls

// Search across the active profile's live channels, movies and series. Everything it shows
// comes from SearchController; this file only lays it out.
Page {
    id: page

    property var extra

    objectName: "searchScreen"
    background: null

    SearchController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }

    header: Rectangle {
        implicitHeight: 64 + App.theme.densityVertical * 4
        color: App.theme.titleBarBackground

        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 16
            spacing: 4

            SvButton {
                objectName: "backButton"
                visible: App.router.depth > 1
                Layout.leftMargin: 8
                kind: "text"
                iconName: "go-previous-symbolic"
                Accessible.name: qsTr("Back")
                onClicked: App.router.back()
            }
            SearchField {
                id: field

                objectName: "globalSearchField"
                Layout.fillWidth: true
                visible: controller.hasProfile
                search: controller.search
                focus: true
                Component.onCompleted: field.forceActiveFocus()
                background: Item {}
                font.pixelSize: Math.round(16 * App.textScale)
            }
            Text {
                Layout.fillWidth: true
                Layout.leftMargin: App.router.depth > 1 ? 0 : 20
                visible: !controller.hasProfile
                horizontalAlignment: Text.AlignLeft
                text: App.strings.t("search")
                textFormat: Text.PlainText
                color: App.theme.titleBarForeground
                font.pixelSize: App.theme.titleBarFontSize * App.textScale
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
            }
        }
        Connections {
            target: controller.search
            // Clearing the field hands it the focus again, ready for the next search.
            function onTextChanged() {
                if (controller.search.text.length === 0 && controller.hasProfile)
                    field.forceActiveFocus();
            }
        }
    }

    EmptyState {
        objectName: "searchNoProfile"
        anchors.fill: parent
        visible: controller.state === SearchController.NoProfile
        icon: "avatar-default-symbolic"
        title: qsTr("No active profile")
        message: qsTr("Add or select an IPTV profile to search your content.")
        GradientButton {
            objectName: "searchProfilesButton"
            label: App.strings.t("my_profiles")
            iconName: "tv"
            pressAction: () => controller.manageProfiles()
        }
    }
    EmptyState {
        objectName: "searchIntro"
        anchors.fill: parent
        visible: controller.state === SearchController.Intro
        icon: "edit-find-symbolic"
        title: qsTr("Search everything")
        message: qsTr("Find live channels, movies and series across your active profile.")
    }
    LoadingView {
        anchors.fill: parent
        visible: controller.state === SearchController.Loading
    }
    ErrorView {
        objectName: "searchError"
        anchors.fill: parent
        visible: controller.state === SearchController.Error
        message: controller.errorText
        retryAction: () => controller.retry()
    }
    EmptyState {
        objectName: "searchNoResults"
        anchors.fill: parent
        visible: controller.state === SearchController.NoResults
        icon: "edit-find-symbolic"
        title: qsTr("No results")
        message: controller.noResultsMessage
    }

    Flickable {
        id: results

        objectName: "searchResults"
        anchors.fill: parent
        visible: controller.state === SearchController.Results
        contentWidth: width
        contentHeight: sections.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: SvScrollBar {}

        ColumnLayout {
            id: sections

            width: results.width
            spacing: 8

            ResultSection {
                objectName: "liveSection"
                Layout.fillWidth: true
                records: controller.channels
                countText: controller.countText(controller.channels.count, controller.channelsTotal)
                hasMore: controller.channelsTotal < 0 || controller.channelsTotal > controller.channels.count
                seeAllAction: () => controller.seeAll("live_tv")
                kindName: App.strings.t("live_tv")
                maxTileWidth: 130
                delegate: ResultTile {
                    required property int index
                    required property string name
                    required property string logo
                    objectName: "channelResult"
                    activeFocusOnTab: true
                    width: parent ? (parent.parent as ResultSection).tileWidth : 130
                    height: 150
                    image: logo
                    icon: "tv"
                    title: name
                    radius: 10
                    onTapped: controller.openChannel(index)
                }
            }
            ResultSection {
                objectName: "moviesSection"
                Layout.fillWidth: true
                records: controller.movies
                countText: controller.countText(controller.movies.count, controller.moviesTotal)
                hasMore: controller.moviesTotal < 0 || controller.moviesTotal > controller.movies.count
                seeAllAction: () => controller.seeAll("movies")
                kindName: App.strings.t("movies")
                delegate: MovieCard {
                    required property int index
                    required property var model
                    objectName: "movieResult"
                    activeFocusOnTab: true
                    width: parent ? (parent.parent as ResultSection).tileWidth : 160
                    year: model.year
                    rating: model.rating
                    onTapped: controller.openMovie(index)
                }
            }
            ResultSection {
                objectName: "seriesSection"
                Layout.fillWidth: true
                records: controller.series
                countText: controller.countText(controller.series.count, controller.seriesTotal)
                hasMore: controller.seriesTotal < 0 || controller.seriesTotal > controller.series.count
                seeAllAction: () => controller.seeAll("series")
                kindName: App.strings.t("series")
                delegate: SeriesCard {
                    required property int index
                    required property var model
                    objectName: "seriesResult"
                    activeFocusOnTab: true
                    width: parent ? (parent.parent as ResultSection).tileWidth : 160
                    height: 250
                    year: model.year
                    onTapped: controller.openSeries(index)
                }
            }
        }
    }
}
