pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Solvane.App

// A filled text input with a label that floats above the text when focused or filled.
T.TextField {
    id: control

    property string label

    readonly property bool floating: control.activeFocus || control.length > 0 || control.preeditText.length > 0

    implicitWidth: Math.max(implicitBackgroundWidth, 240)
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)
    leftPadding: 14
    rightPadding: 14
    topPadding: control.label.length > 0 ? 24 + App.theme.densityVertical * 2 : 16
    bottomPadding: Math.max(6, 10 + App.theme.densityVertical * 2)

    color: App.theme.onSurface
    selectionColor: App.theme.primary
    selectedTextColor: App.theme.onPrimary
    placeholderTextColor: App.theme.inputHintColor
    font.pixelSize: 15 * App.textScale
    verticalAlignment: TextInput.AlignVCenter
    horizontalAlignment: TextInput.AlignLeft

    // The hint shows only while the label floats (otherwise the label sits in its place).
    Text {
        x: control.leftPadding
        y: control.topPadding
        width: control.width - control.leftPadding - control.rightPadding
        textFormat: Text.PlainText
        text: control.placeholderText
        font: control.font
        color: control.placeholderTextColor
        visible: control.length === 0 && control.preeditText.length === 0
                 && (control.floating || control.label.length === 0)
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignLeft
    }

    background: Rectangle {
        implicitHeight: 56 + App.theme.densityVertical * 4
        radius: App.theme.inputRadius
        color: App.theme.inputFill
        border.width: control.activeFocus ? App.theme.inputFocusedBorderWidth
                      : control.enabled ? App.theme.inputBorderWidth : 0
        border.color: control.activeFocus ? App.theme.inputFocusedBorderColor : App.theme.inputBorderColor

        Text {
            objectName: "fieldLabel"
            x: control.leftPadding
            width: parent.width - control.leftPadding - control.rightPadding
            y: control.floating ? 7 : (parent.height - height) / 2
            textFormat: Text.PlainText
            text: control.label
            visible: control.label.length > 0
            font.pixelSize: (control.floating ? 12 : 15) * App.textScale
            color: control.activeFocus ? App.theme.primary : App.theme.inputHintColor
            horizontalAlignment: Text.AlignLeft
            elide: Text.ElideRight

            Behavior on y {
                NumberAnimation { duration: 120 }
            }
        }
    }
}
