pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Solvane.Shell
import Solvane.Controls
import Solvane.Features.Home

// The open profile's name; pressed, a menu of the profiles to open another, and the way to
// manage them. `compact`: a round initial over a short name, for the rail.
T.AbstractButton {
    id: control

    required property HomeShellController shell
    property bool compact: false

    readonly property string shownName: control.shell.profileName.length > 0 ? control.shell.profileName : qsTr("Profiles")

    implicitWidth: control.compact ? 80 : Math.min(label.implicitWidth + 24, 220)
    implicitHeight: control.compact ? 64 : 40
    hoverEnabled: true
    Accessible.name: qsTr("Profile: %1").arg(control.shownName)
    onClicked: {
        control.shell.reloadProfiles();
        menu.open();
    }

    contentItem: Item {
        Rectangle {
            id: initial

            visible: control.compact
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            width: 32
            height: 32
            radius: 16
            color: Qt.rgba(App.theme.primary.r, App.theme.primary.g, App.theme.primary.b, 0.18)

            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: control.shownName.charAt(0).toUpperCase()
                color: App.theme.primary
                font.pixelSize: 15 * App.textScale
                font.weight: Font.Bold
            }
        }
        Text {
            id: label

            objectName: "profileSwitcherName"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: control.compact ? parent.bottom : undefined
            anchors.verticalCenter: control.compact ? undefined : parent.verticalCenter
            textFormat: Text.PlainText
            text: control.shownName
            color: App.theme.textColor
            font.pixelSize: (control.compact ? 11 : 14) * App.textScale
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            maximumLineCount: 1
        }
    }
    background: Rectangle {
        radius: 12
        color: control.down ? App.theme.splash : control.hovered ? App.theme.highlight : "transparent"

        SvFocusRing {
            target: control
            cornerRadius: parent.radius
        }
    }

    // The profiles go in above the separator, in the list's order.
    Instantiator {
        model: control.shell.profiles
        delegate: MenuItem {
            id: entry

            required property string uuid
            required property string name
            required property bool isOpen

            objectName: "switchTo_" + entry.uuid
            text: entry.name

            contentItem: Text {
                // Clear of the check mark, which sits at the start (the right in Arabic).
                readonly property real markRoom: entry.indicator ? entry.indicator.width + entry.spacing : 0
                leftPadding: entry.mirrored ? 0 : markRoom
                rightPadding: entry.mirrored ? markRoom : 0
                textFormat: Text.PlainText
                text: entry.text
                font: entry.font
                color: App.theme.textColor
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
            }
            checkable: true
            checked: entry.isOpen
            onTriggered: control.shell.switchProfile(entry.uuid)
        }
        onObjectAdded: (index, object) => menu.insertItem(index, object as MenuItem)
        onObjectRemoved: (index, object) => menu.removeItem(object as MenuItem)
    }

    Menu {
        id: menu

        objectName: "profileSwitcherMenu"
        y: control.height
        // The style's colours, not the platform's: readable in every style.
        palette.window: App.theme.cardColor
        palette.windowText: App.theme.textColor
        palette.text: App.theme.textColor
        palette.buttonText: App.theme.textColor
        palette.highlight: App.theme.highlight
        palette.highlightedText: App.theme.textColor
        palette.light: App.theme.cardColor
        palette.mid: App.theme.divider
        palette.dark: App.theme.divider

        MenuSeparator {}
        MenuItem {
            id: manage

            objectName: "manageProfiles"
            text: qsTr("Manage profiles")
            onTriggered: control.shell.manageProfiles()

            contentItem: Text {
                textFormat: Text.PlainText
                text: manage.text
                font: manage.font
                color: App.theme.primary
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
            }
        }
    }
}
