import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Controls

// A settings row that is on or off: the row and its switch at the row's end (on the left in
// Arabic) both toggle it. `switchName` names the switch for tests.
SvListRow {
    id: row

    property bool isOn
    property string switchName
    signal toggledTo(bool on)

    Layout.fillWidth: true
    // A row that reads as on or off.
    Accessible.checkable: true
    Accessible.checked: row.isOn
    // Room for the switch at the row's end.
    leftPadding: row.mirrored ? 80 : 16
    rightPadding: row.mirrored ? 16 : 80
    onClicked: row.toggledTo(!row.isOn)

    Switch {
        objectName: row.switchName
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right // the row's end: mirrored in Arabic
        anchors.rightMargin: 12
        checked: row.isOn
        palette.dark: App.theme.accent // on reads as on in every style
        focusPolicy: Qt.NoFocus // the row takes the keys and the click
        Accessible.name: row.text
        onToggled: row.toggledTo(checked)
    }
}
