// Not "ComponentBehavior: Bound": Qt 6.4 refuses to let views of another file instantiate
// bound inline components ("outside its creation context").
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.LiveTv
import Solvane.Screen

// The live TV tab. Everything it shows comes from LiveTvController; this file only lays it out.
Item {
    id: screen

    // The tab outlives a change of language, so it mirrors by itself, on the application's
    // direction: that changes before the new texts arrive. Inheriting the window's mirroring
    // (which follows the texts) left the rows in the old direction: a layout that is already
    // waiting to lay out the new texts again takes no notice of a change of direction.
    LayoutMirroring.enabled: Qt.application.layoutDirection === Qt.RightToLeft
    LayoutMirroring.childrenInherit: true

    readonly property bool wide: liveTv.isWide(screen.width)
    // The row of no category, in the language shown now (the model's own label is the one
    // of the language the tab was made in).
    readonly property string allLabel: qsTr("All Channels")
    readonly property var keyHelp: [
        { keys: KeyGuide.arrows, action: qsTr("Move through the categories and the channels") },
        { keys: "Enter", action: qsTr("Choose the category, play the channel") },
        { keys: "F", action: qsTr("Add the channel to the favourites, or remove it") }
    ]

    LiveTvController {
        id: liveTv
    }

    // A search's "See all": the tab shows what matches the same words.
    function searchFor(words: string) {
        liveTv.search.text = words;
        liveTv.search.submit();
    }

    ScreenHost {
        controller: liveTv
    }

    EmptyState {
        objectName: "noProfileState"
        anchors.fill: parent
        visible: !liveTv.hasProfile
        icon: "tv"
        title: qsTr("No IPTV profile selected")
        message: qsTr("Add or select an IPTV profile to start browsing live channels.")
        GradientButton {
            objectName: "manageProfilesButton"
            label: qsTr("Manage Profiles")
            iconName: "list-add-symbolic"
            pressAction: () => liveTv.manageProfiles()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: liveTv.hasProfile

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            SearchField {
                id: searchField
                Layout.fillWidth: true
                search: liveTv.search
            }

            SvButton {
                objectName: "guideButton"
                // As tall as the field beside it.
                Layout.preferredHeight: searchField.height
                kind: "outlined"
                iconName: "view-calendar-timeline"
                text: qsTr("Guide")
                Accessible.name: qsTr("Programme guide")
                onClicked: liveTv.openGuide()
            }
        }

        ComboBox {
            id: categoryDropDown
            objectName: "categoryDropDown"
            Layout.fillWidth: true
            visible: !screen.wide
            model: liveTv.categories
            textRole: "name"
            currentIndex: liveTv.categories.selectedRow
            leftPadding: 40
            rightPadding: 40
            onActivated: (index) => liveTv.selectCategoryRow(index)
            // Category names come from the playlist: plain text, "&" included.
            delegate: ItemDelegate {
                id: categoryOption
                required property int index
                required property string name
                required property bool isAll
                width: ListView.view ? ListView.view.width : implicitWidth
                highlighted: categoryDropDown.highlightedIndex === categoryOption.index
                contentItem: Text {
                    text: categoryOption.isAll ? screen.allLabel : categoryOption.name
                    textFormat: Text.PlainText
                    color: App.theme.textColor
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: Math.round(14 * App.textScale)
                }
            }
            background: Rectangle {
                radius: 12
                color: App.theme.inputFill
                border.width: 1
                border.color: App.theme.inputBorderColor

                SvFocusRing {
                    target: categoryDropDown
                    cornerRadius: parent.radius
                }
            }
            contentItem: Text {
                text: liveTv.categories.selectedRow === 0 ? screen.allLabel : categoryDropDown.displayText
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                color: App.theme.textColor
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Math.round(14 * App.textScale)
            }
            SvIcon {
                anchors.left: parent.left
                anchors.leftMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                name: "open-menu-symbolic"
                size: 18
                color: App.theme.mutedColor
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            Item {
                Layout.preferredWidth: 264
                Layout.fillHeight: true
                visible: screen.wide

                LoadingView {
                    anchors.fill: parent
                    visible: liveTv.categories.loading && liveTv.categories.categoryCount === 0
                }

                ListView {
                    id: categoryList
                    objectName: "categoryList"
                    anchors.fill: parent
                    anchors.rightMargin: 12
                    clip: true
                    visible: !(liveTv.categories.loading && liveTv.categories.categoryCount === 0)
                    model: liveTv.categories
                    spacing: 2
                    activeFocusOnTab: true
                    keyNavigationEnabled: true
                    delegate: ItemDelegate {
                        id: categoryEntry
                        required property int index
                        required property string name
                        required property bool isAll
                        readonly property bool selected: categoryEntry.index === liveTv.categories.selectedRow
                        width: ListView.view.width
                        height: 44
                        focusPolicy: Qt.NoFocus
                        onClicked: liveTv.selectCategoryRow(categoryEntry.index)
                        background: Rectangle {
                            SvFocusRing {
                                target: categoryEntry
                                gap: 0
                                cornerRadius: parent.radius
                            }
                            radius: App.theme.listRowRadius
                            color: categoryEntry.selected ? Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.12)
                                 : categoryEntry.hovered ? Qt.rgba(App.theme.textColor.r, App.theme.textColor.g, App.theme.textColor.b, 0.05) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            SvIcon {
                                name: categoryEntry.isAll ? "tv" : "view-list-symbolic"
                                size: 18
                                color: categoryEntry.selected ? App.theme.primary : App.theme.listRowIconColor
                            }
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: categoryEntry.isAll ? screen.allLabel : categoryEntry.name
                                textFormat: Text.PlainText
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: categoryEntry.selected ? App.theme.primary : App.theme.textColor
                                font.pixelSize: Math.round(14 * App.textScale)
                                font.weight: categoryEntry.selected ? Font.Bold : Font.Medium
                            }
                        }
                    }
                }
            }

            Rectangle {
                Layout.preferredWidth: 1
                Layout.fillHeight: true
                visible: screen.wide
                color: App.theme.divider
            }

            CatalogueView {
                id: channelArea
                objectName: "channelArea"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.leftMargin: screen.wide ? 12 : 0
                records: liveTv.channels
                columns: liveTv.columnsFor(channelArea.width)
                cellHeight: 76 + 8
                emptyIcon: "tv"
                emptyTitle: qsTr("No channels found")
                countText: liveTv.channels.total >= 0 ? qsTr("%Ln channel(s)", "", liveTv.channels.total) : ""
                emptyMessage: liveTv.emptyMessage
                refreshAction: () => liveTv.refreshAll()
                delegate: FocusScope {
                    id: cell
                    required property int index
                    required property string name
                    required property string logo
                    required property bool favorite
                    required property string nowTitle
                    required property real nowProgress
                    required property string nextTitle
                    required property bool hasNow
                    width: GridView.view.cellWidth
                    height: GridView.view.cellHeight
                    ChannelTile {
                        focus: true
                        width: cell.width - 8
                        height: 76
                        controller: liveTv
                        index: cell.index
                        name: cell.name
                        logo: cell.logo
                        favorite: cell.favorite
                        nowTitle: cell.nowTitle
                        nowProgress: cell.nowProgress
                        nextTitle: cell.nextTitle
                        hasNow: cell.hasNow
                    }
                }
            }
        }
    }
}
