pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Solvane.App
import Solvane.Widgets
import Solvane.Features

// The live TV tab. Everything it shows comes from LiveTvController; this file only lays it out.
Item {
    id: screen

    readonly property bool wide: LiveTvController.isWide(screen.width)

    LiveTvController {
        id: controller
    }

    EmptyState {
        objectName: "noProfileState"
        anchors.fill: parent
        visible: !controller.hasProfile
        icon: "live_tv"
        title: "No IPTV profile selected"
        message: "Add or select an IPTV profile to start browsing live channels."
        GradientButton {
            label: "Manage Profiles"
            iconName: "add"
            pressAction: () => controller.manageProfiles()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12
        visible: controller.hasProfile

        TextField {
            id: searchField
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: App.t("search")
            placeholderTextColor: App.theme.inputHintColor
            color: App.theme.textColor
            text: controller.search.text
            inputMethodHints: Qt.ImhNoPredictiveText
            leftPadding: 44
            rightPadding: clearButton.visible ? 44 : 12
            topPadding: 12
            bottomPadding: 12
            font.pixelSize: Math.round(15 * App.textScale)
            onTextEdited: controller.search.text = searchField.text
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
                visible: controller.search.hasText
                text: "\u2715"
                ToolTip.visible: hovered
                ToolTip.text: "Clear"
                onClicked: controller.search.clear()
            }
        }

        ComboBox {
            id: categoryDropDown
            objectName: "categoryDropDown"
            Layout.fillWidth: true
            visible: !screen.wide
            model: controller.categories
            textRole: "name"
            currentIndex: controller.categories.selectedRow
            leftPadding: 40
            onActivated: (index) => controller.selectCategoryRow(index)
            background: Rectangle {
                radius: 12
                color: App.theme.inputFill
                border.width: 1
                border.color: App.theme.inputBorderColor
            }
            contentItem: Text {
                leftPadding: 0
                text: categoryDropDown.displayText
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
                    visible: controller.categories.loading && controller.categories.categoryCount === 0
                }

                ListView {
                    id: categoryList
                    objectName: "categoryList"
                    anchors.fill: parent
                    anchors.rightMargin: 12
                    clip: true
                    visible: !(controller.categories.loading && controller.categories.categoryCount === 0)
                    model: controller.categories
                    spacing: 2
                    delegate: ItemDelegate {
                        id: categoryEntry
                        required property int index
                        required property string name
                        required property bool isAll
                        readonly property bool selected: categoryEntry.index === controller.categories.selectedRow
                        width: ListView.view.width
                        height: 44
                        onClicked: controller.selectCategoryRow(categoryEntry.index)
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

                readonly property int columns: LiveTvController.columnsFor(channelArea.width)
                readonly property bool hasChannels: controller.channelCount > 0

                LoadingView {
                    anchors.fill: parent
                    visible: controller.loading && !channelArea.hasChannels
                }

                ErrorView {
                    objectName: "channelError"
                    anchors.fill: parent
                    visible: !controller.loading && controller.hasError && !channelArea.hasChannels
                    message: controller.errorText
                    retryAction: () => controller.retry()
                }

                EmptyState {
                    objectName: "noChannels"
                    anchors.fill: parent
                    visible: !controller.loading && !controller.hasError && !channelArea.hasChannels
                    icon: "live_tv"
                    title: "No channels found"
                    message: controller.emptyMessage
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
                        model: controller.channels
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        delegate: ChannelTile {
                            width: ListView.view.width
                            height: 76
                            controller: controller
                        }
                        footer: ChannelListFooter {
                            width: ListView.view.width
                            loadingMore: controller.loadingMore
                        }
                        onContentYChanged: controller.onScroll(list.contentY - list.originY,
                                                               list.contentHeight - list.height)
                        onDragEnded: if (list.contentY - list.originY < -72) controller.refreshAll()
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
                        model: controller.channels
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
                                controller: controller
                                index: cell.index
                                name: cell.name
                                logo: cell.logo
                                favorite: cell.favorite
                            }
                        }
                        footer: ChannelListFooter {
                            width: grid.width
                            loadingMore: controller.loadingMore
                        }
                        onContentYChanged: controller.onScroll(grid.contentY - grid.originY,
                                                               grid.contentHeight - grid.height)
                        onDragEnded: if (grid.contentY - grid.originY < -72) controller.refreshAll()
                        PullToRefreshHint { flickable: grid }
                    }
                }
            }
        }
    }
}
