pragma ComponentBehavior: Bound
import QtQuick
import Solvane.App
import Solvane.Widgets

// A text input with a leading icon.
SvTextField {
    id: field

    property string iconName

    leftPadding: 48

    SvIcon {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        name: field.iconName
        size: 20
        color: field.activeFocus ? App.theme.primary : App.theme.inputHintColor
    }
}
