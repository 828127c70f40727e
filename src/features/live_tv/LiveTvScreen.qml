// Not "ComponentBehavior: Bound": Qt 6.4 refuses to let Loaders and list views of this file
// instantiate bound inline components ("outside its creation context").
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.App
import Solvane.Widgets
import Solvane.Features

// The live TV tab. Everything it shows comes from LiveTvController; this file only lays it out.
Item {
    id: screen

    readonly property bool wide: liveTv.isWide(screen.width)

    LiveTvController {
        id: liveTv
    }

    // Made only while shown, so its button is laid out with it.
    Loader {
        anchors.fill: parent
        active: !liveTv.hasProfile
        sourceComponent: EmptyState {
            objectName: "noProfileState"
            icon: "live_tv"
            title: "No IPTV profile selected"
            message: "Add or select an IPTV profile to start browsing live channels."
            GradientButton {
                objectName: "manageProfilesButton"
                label: "Manage Profiles"
                iconName: "add"
                pressAction: () => liveTv.manageProfiles()
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: liveTv.hasProfile

        TextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: App.strings.t("search")
            horizontalAlignment: TextInput.AlignLeft
            placeholderTextColor: App.theme.inputHintColor
            color: App.theme.textColor
            text: liveTv.search.text
            inputMethodHints: Qt.ImhNoPredictiveText
            // Room for the magnifier at the start and the clear button at the end, either way round.
            leftPadding: 44
            rightPadding: 44
            topPadding: 12
            bottomPadding: 12
            font.pixelSize: Math.round(15 * App.textScale)
            onTextEdited: liveTv.search.text = searchField.text
            background: Rectangle {
                radius: 12
                color: App.theme.inputFill
                border.width: searchField.activeFocus ? 2 : 1
                border.color: searchField.activeFocus ? App.theme.inputFocusedBorderColor : App.theme.inputBorderColor
            }
            SvIcon {
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                name: "search"
                size: 20
                color: App.theme.mutedColor
            }
            ToolButton {
                id: clearButton
                objectName: "clearSearch"
                anchors.right: parent.right
                anchors.rightMargin: 4
                anchors.verticalCenter: parent.verticalCenter
                visible: liveTv.search.hasText
                text: "\u2715"
                ToolTip.visible: hovered
                ToolTip.text: "Clear"
                onClicked: liveTv.search.clear()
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
            background: Rectangle {
                radius: 12
                color: App.theme.inputFill
                border.width: 1
                border.color: App.theme.inputBorderColor
            }
            contentItem: Text {
                text: categoryDropDown.displayText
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
                name: "\u2630"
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
                    delegate: ItemDelegate {
                        id: categoryEntry
                        required property int index
                        required property string name
                        required property bool isAll
                        readonly property bool selected: categoryEntry.index === liveTv.categories.selectedRow
                        width: ListView.view.width
                        height: 44
                        onClicked: liveTv.selectCategoryRow(categoryEntry.index)
                        background: Rectangle {
                            radius: App.theme.listRowRadius
                            color: categoryEntry.selected ? Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.12)
                                 : categoryEntry.hovered ? Qt.rgba(App.theme.textColor.r, App.theme.textColor.g, App.theme.textColor.b, 0.05) : "transparent"
                        }
                        contentItem: RowLayout {
                            spacing: 12
                            SvIcon {
                                name: categoryEntry.isAll ? "live_tv" : "\u25A4"
                                size: 18
                                color: categoryEntry.selected ? App.theme.primary : App.theme.listRowIconColor
                            }
                            Text {
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignLeft
                                text: categoryEntry.name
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

            Item {
                id: channelArea
                objectName: "channelArea"
                Layout.fillWidth: true
                Layout.fillHeight: true

                readonly property int columns: liveTv.columnsFor(channelArea.width)
                readonly property bool hasChannels: liveTv.channelCount > 0

                LoadingView {
                    anchors.fill: parent
                    visible: liveTv.loading && !channelArea.hasChannels
                }

                // Made only while shown, so their buttons are laid out with them.
                Loader {
                    anchors.fill: parent
                    active: !liveTv.loading && liveTv.hasError && !channelArea.hasChannels
                    sourceComponent: ErrorView {
                        objectName: "channelError"
                        message: liveTv.errorText
                        retryAction: () => liveTv.retry()
                    }
                }

                Loader {
                    anchors.fill: parent
                    active: !liveTv.loading && !liveTv.hasError && !channelArea.hasChannels
                    sourceComponent: EmptyState {
                        objectName: "noChannels"
                        icon: "live_tv"
                        title: "No channels found"
                        message: liveTv.emptyMessage
                    }
                }

                Loader {
                    anchors.fill: parent
                    anchors.leftMargin: screen.wide ? 12 : 0
                    active: channelArea.hasChannels
                    sourceComponent: channelArea.columns === 1 ? channelListComponent : channelGridComponent
                }

                Component {
                    id: channelListComponent
                    ListView {
                        id: list
                        objectName: "channelList"
                        clip: true
                        spacing: 6
                        model: liveTv.channels
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        delegate: ChannelTile {
                            width: ListView.view.width
                            height: 76
                            controller: liveTv
                        }
                        footer: ChannelListFooter {
                            width: ListView.view.width
                            loadingMore: liveTv.loadingMore
                        }
                        onContentYChanged: liveTv.onScroll(list.contentY - list.originY,
                                                               list.contentHeight - list.height)
                        onDragEnded: if (list.contentY - list.originY < -72) liveTv.refreshAll()
                        PullToRefreshHint { flickable: list }
                    }
                }

                Component {
                    id: channelGridComponent
                    GridView {
                        id: grid
                        objectName: "channelGrid"
                        clip: true
                        cellWidth: Math.floor(grid.width / channelArea.columns)
                        cellHeight: 76 + 8
                        model: liveTv.channels
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        delegate: Item {
                            id: cell
                            required property int index
                            required property string externalId
                            required property string name
                            required property string logo
                            required property bool favorite
                            width: grid.cellWidth
                            height: grid.cellHeight
                            ChannelTile {
                                x: 0
                                width: cell.width - 8
                                height: 76
                                controller: liveTv
                                index: cell.index
                                name: cell.name
                                logo: cell.logo
                                favorite: cell.favorite
                            }
                        }
                        footer: ChannelListFooter {
                            width: grid.width
                            loadingMore: liveTv.loadingMore
                        }
                        onContentYChanged: liveTv.onScroll(grid.contentY - grid.originY,
                                                               grid.contentHeight - grid.height)
                        onDragEnded: if (grid.contentY - grid.originY < -72) liveTv.refreshAll()
                        PullToRefreshHint { flickable: grid }
                    }
                }
            }
        }
    }
}
