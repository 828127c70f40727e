pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.SeriesDetail
import Solvane.Screen
import Solvane.Controls

// One series: its header, the season chips, the chosen season's episodes and the heart.
// Opened on top of the series grid with {profileUuid, seriesId, title, poster}.
Page {
    id: page

    property var extra

    objectName: "seriesDetailScreen"
    background: null

    SeriesDetailController {
        id: controller
        extra: page.extra ?? ({})
    }
    ScreenHost {
        controller: controller
    }

    // Back from the player: the bars show what was just watched.
    StackView.onActivated: controller.refreshProgress()

    header: PageHeader {
        title: controller.title.length > 0 ? controller.title : App.strings.t("series")

        SvButton {
            objectName: "favoriteButton"
            enabled: controller.canFavorite
            kind: "text"
            iconName: controller.isFavorite ? "starred-symbolic" : "non-starred-symbolic"
            toolTip: controller.isFavorite ? qsTr("Remove from favourites") : qsTr("Add to favourites")
            Accessible.name: toolTip
            onClicked: controller.toggleFavorite()
        }
    }

    LoadingView {
        anchors.fill: parent
        visible: controller.loading
    }
    ErrorView {
        objectName: "seriesError"
        anchors.fill: parent
        visible: !controller.loading && controller.hasError
        message: controller.errorText
        retryAction: () => controller.retry()
    }
    EmptyState {
        objectName: "noEpisodesState"
        anchors.fill: parent
        visible: !controller.loading && !controller.hasError && controller.seasonCount === 0
        icon: "view-list-details"
        title: qsTr("No episodes available")
        message: qsTr("This series has no episodes to play yet.")
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        anchors.bottomMargin: 0
        spacing: 12
        visible: !controller.loading && !controller.hasError && controller.seasonCount > 0

        RowLayout {
            objectName: "seriesHeader"
            Layout.fillWidth: true
            spacing: 16

            PosterImage {
                Layout.preferredWidth: 96
                Layout.preferredHeight: 144
                posterWidth: 96
                posterHeight: 144
                radius: 12
                url: controller.poster
                fallbackIcon: "view-list-details"
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 6

                Text {
                    objectName: "seriesTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: controller.title.length > 0 ? controller.title : qsTr("Untitled")
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    font.pixelSize: Math.round(20 * App.textScale)
                    font.weight: Font.ExtraBold
                }
                Text {
                    objectName: "seriesYear"
                    visible: controller.year.length > 0
                    text: App.strings.number(controller.year)
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    opacity: 0.6
                    font.pixelSize: Math.round(14 * App.textScale)
                }
                Text {
                    objectName: "seriesSummary"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignLeft
                    text: controller.summary
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    opacity: 0.7
                    font.pixelSize: Math.round(14 * App.textScale)
                }
            }
        }

        ListView {
            id: seasonChips

            objectName: "seasonChips"
            Layout.fillWidth: true
            Layout.preferredHeight: 48
            visible: controller.seasonCount >= 2
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: controller.seasonLabels
            currentIndex: controller.selectedSeason
            delegate: SvChip {
                required property int index
                required property string modelData
                objectName: "seasonChip"
                checkable: false
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                text: modelData
                checked: index === controller.selectedSeason
                onClicked: controller.selectSeason(index)
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: App.theme.divider
        }

        ListView {
            id: episodeList

            objectName: "episodeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            bottomMargin: 16
            model: controller.episodes
            activeFocusOnTab: true
            keyNavigationEnabled: true
            delegate: EpisodeTile {
                required property int index
                width: ListView.view.width
                onActivated: controller.play(index)
            }
            ScrollBar.vertical: ScrollBar {}
        }
    }
}
