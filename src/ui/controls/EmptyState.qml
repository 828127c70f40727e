pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Style

// Nothing to show: icon, title, message and an optional action below, centred.
Item {
    id: root

    property string icon: "action-unavailable-symbolic"
    property string title
    property string message
    // Any view (usually a button) given as a child is shown below the message, after a
    // larger gap.
    default property alias action: actionSlot.data
    // Whether the action row shows. Decided from what was given, never from what is on
    // screen: a view made while hidden must still show its action once it appears.
    property bool actionVisible: actionSlot.children.length > 0

    implicitWidth: column.implicitWidth + 64
    implicitHeight: column.implicitHeight + 64

    ColumnLayout {
        id: column

        anchors.centerIn: parent
        width: Math.min(implicitWidth, root.width - 64)
        spacing: 0

        SvIcon {
            objectName: "emptyStateIcon"
            Layout.alignment: Qt.AlignHCenter
            name: root.icon
            size: 56
            color: Style.theme.onSurface
            opacity: 0.6
        }
        Text {
            objectName: "emptyStateTitle"
            Layout.topMargin: 16
            Layout.fillWidth: true
            text: root.title
            // Titles and messages may carry a search text or a service's error: never markup.
            textFormat: Text.PlainText
            visible: root.title.length > 0
            color: Style.theme.onSurface
            font.pixelSize: 18 * Style.textScale
            font.weight: 700
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Text {
            objectName: "emptyStateMessage"
            Layout.topMargin: 8
            Layout.fillWidth: true
            Layout.maximumWidth: 480
            Layout.alignment: Qt.AlignHCenter
            text: root.message
            textFormat: Text.PlainText
            visible: root.message.length > 0
            color: Style.theme.onSurface
            opacity: 0.6
            font.pixelSize: 14 * Style.textScale
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Item {
            id: actionSlot

            objectName: "emptyStateAction"
            Layout.topMargin: 24
            Layout.alignment: Qt.AlignHCenter
            visible: root.actionVisible
            implicitWidth: actionSlot.childrenRect.width
            implicitHeight: actionSlot.childrenRect.height
        }
    }
}
