pragma ComponentBehavior: Bound
import QtQuick
import Solvane.App
import Solvane.Widgets

// A text input with a leading icon.
SvTextField {
    id: field

    property string iconName

    // The icon sits where the text starts, on the right for Arabic.
    leftPadding: field.mirrored ? 14 : 48
    rightPadding: field.mirrored ? 48 : 14

    SvIcon {
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        name: field.iconName
        size: 20
        color: field.activeFocus ? App.theme.primary : App.theme.inputHintColor
    }
}
