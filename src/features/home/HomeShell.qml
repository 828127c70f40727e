pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Features.Home
import Solvane.Screen
import Solvane.Controls

// The main screen. Wide windows (720 and more): a navigation rail, a divider and the
// selected tab. Narrow ones: a top bar, the selected tab and a bottom bar. The four tabs
// are made once and stay alive; only the selected one is visible, so each keeps its state
// when another is chosen or the window is resized across the threshold.
Item {
    id: shell

    property var extra
    readonly property bool wide: controller.isWide(shell.width)
    readonly property var tabs: controller.tabs
    // The keys of the tab shown, for the keys sheet.
    readonly property var keyHelp: {
        const loader = tabRepeater.count > controller.currentTab ? tabRepeater.itemAt(controller.currentTab) : null;
        return loader && loader.item && loader.item.keyHelp !== undefined ? loader.item.keyHelp : [];
    }

    // A page opening lands in the tab shown, not on the rail.
    // A tab whose rows have not arrived yet holds the focus itself and passes it on to them.
    function focusFirst(): bool {
        const loader = tabRepeater.itemAt(controller.currentTab);
        if (!loader || !loader.item)
            return false;
        const first = KeyboardNavigation.firstIn(loader);
        if (first)
            first.forceActiveFocus();
        else
            loader.item.forceActiveFocus();
        return true;
    }

    HomeShellController {
        id: controller
    }
    ScreenHost {
        controller: controller
    }
    Component.onCompleted: {
        controller.openWith(shell.extra);
        Qt.callLater(controller.start);
    }

    // --- wide layout: the rail ---
    Item {
        id: rail

        objectName: "navigationRail"
        visible: shell.wide
        ArrowKeys.orientation: Qt.Vertical
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        width: shell.wide ? 88 : 0

        SvNavigationRail {
            anchors.fill: parent

            BrandMark {
                // Short windows give its room to the profile's name.
                visible: rail.height >= 720
                anchors.horizontalCenter: parent.horizontalCenter
                size: 44
                radius: 12
                glow: false
            }
            Item {
                width: 1
                height: 4
            }
            ProfileSwitcher {
                objectName: "railProfileSwitcher"
                anchors.horizontalCenter: parent.horizontalCenter
                shell: controller
                compact: true
            }
            IconButton {
                objectName: "railSearch"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "edit-find-symbolic"
                accessibleName: qsTr("Search")
                onClicked: controller.openSearch()
            }
            Item {
                width: 1
                height: 4
            }
            Repeater {
                model: shell.tabs

                delegate: SvRailItem {
                    id: item

                    required property var modelData
                    required property int index

                    objectName: "railTab" + index
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    iconName: item.modelData.icon
                    text: App.strings.t(item.modelData.key)
                    checked: controller.currentTab === item.index
                    onClicked: controller.currentTab = item.index
                }
            }
        }
        Column {
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 8

            IconButton {
                objectName: "railLocalMedia"
                iconName: "folder-open-symbolic"
                accessibleName: qsTr("Local media")
                onClicked: controller.openLocalMedia()
            }
            IconButton {
                objectName: "railNotifications"
                iconName: "notifications"
                accessibleName: controller.unreadCount > 0 ? qsTr("Notifications, %n unread", "", controller.unreadCount) : qsTr("Notifications")
                onClicked: controller.openNotifications()

                UnreadBadge {
                    objectName: "railNotificationsBadge"
                    count: controller.unreadCount
                    text: controller.unreadBadge
                    anchors.top: parent.top
                    anchors.right: parent.right
                }
            }
            IconButton {
                objectName: "railSettings"
                iconName: "settings-configure"
                accessibleName: qsTr("Settings")
                onClicked: controller.openSettings()
            }
        }
    }
    Rectangle {
        id: divider

        visible: shell.wide
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.left: rail.right
        width: shell.wide ? 1 : 0
        color: App.theme.divider
    }

    // --- narrow layout: the top bar ---
    Rectangle {
        id: topBar

        objectName: "topBar"
        visible: !shell.wide
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: shell.wide ? 0 : 64
        color: App.theme.titleBarBackground

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 8
            spacing: 4

            Text {
                objectName: "topBarTitle"
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: App.strings.t(shell.tabs[controller.currentTab].key)
                color: App.theme.titleBarForeground
                font.pixelSize: 22 * App.textScale
                font.weight: Font.ExtraBold
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            ProfileSwitcher {
                objectName: "barProfileSwitcher"
                Layout.maximumWidth: topBar.width / 3
                shell: controller
            }
            IconButton {
                objectName: "barSearch"
                iconName: "edit-find-symbolic"
                accessibleName: qsTr("Search")
                onClicked: controller.openSearch()
            }
            IconButton {
                objectName: "barNotifications"
                iconName: "notifications"
                accessibleName: controller.unreadCount > 0 ? qsTr("Notifications, %n unread", "", controller.unreadCount) : qsTr("Notifications")
                onClicked: controller.openNotifications()

                UnreadBadge {
                    objectName: "barNotificationsBadge"
                    count: controller.unreadCount
                    text: controller.unreadBadge
                    anchors.top: parent.top
                    anchors.right: parent.right
                }
            }
            IconButton {
                objectName: "barSettings"
                iconName: "settings-configure"
                accessibleName: qsTr("Settings")
                onClicked: controller.openSettings()
            }
        }
    }

    // --- the tabs, shared by both layouts ---
    Item {
        id: content

        objectName: "tabContent"
        anchors.top: topBar.bottom
        anchors.bottom: bottomBar.top
        anchors.left: divider.right
        anchors.right: parent.right
        clip: true

        Repeater {
            id: tabRepeater

            model: shell.tabs

            delegate: Loader {
                id: tabLoader

                required property var modelData
                required property int index

                objectName: "tab_" + tabLoader.modelData.key
                anchors.fill: parent
                active: true
                visible: controller.currentTab === tabLoader.index
                // A tab whose screen does not exist yet shows a placeholder.
                Component.onCompleted: {
                    if (tabLoader.modelData.source.toString().length > 0)
                        tabLoader.source = tabLoader.modelData.source;
                    else
                        tabLoader.setSource(Qt.resolvedUrl("TabPlaceholder.qml"),
                                            { key: tabLoader.modelData.key, icon: tabLoader.modelData.icon });
                }

                onLoaded: {
                    const words = controller.takeSearch(tabLoader.modelData.key);
                    if (words.length > 0 && tabLoader.item.searchFor)
                        tabLoader.item.searchFor(words);
                }

                Connections {
                    target: tabLoader.item
                    ignoreUnknownSignals: true

                    function onTabRequested(key: string) {
                        controller.showTab(key);
                    }
                }
            }
        }
    }

    // --- narrow layout: the bottom bar ---
    SvBottomBar {
        id: bottomBar

        objectName: "bottomBar"
        visible: !shell.wide
        ArrowKeys.orientation: Qt.Horizontal
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: shell.wide ? 0 : implicitHeight

        Repeater {
            model: shell.tabs

            delegate: SvBottomBarItem {
                id: barItem

                required property var modelData
                required property int index

                objectName: "barTab" + index
                iconName: barItem.modelData.icon
                text: App.strings.t(barItem.modelData.key)
                checked: controller.currentTab === barItem.index
                onClicked: controller.currentTab = barItem.index
            }
        }
    }
}
