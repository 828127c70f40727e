pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// A series the service does not yet know by its catalogue id (kind "seriesSyncPending"):
// its seasons arrive with the library's full sync. The title is the request's title; "OK"
// closes the sheet.
BottomSheet {
    id: sheet

    objectName: "seriesSyncPendingSheet"

    ColumnLayout {
        width: parent.width
        spacing: 12

        SvIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "view-refresh-symbolic"
            color: App.theme.primary
            size: 48
        }
        Text {
            objectName: "sheetTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.request.title.length > 0 ? sheet.request.title : App.strings.t("series")
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: App.theme.textColor
            font.pixelSize: Math.round(18 * App.textScale)
            font.weight: Font.ExtraBold
        }
        Text {
            objectName: "sheetMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: sheet.request.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: App.theme.textColor
            opacity: 0.65
            font.pixelSize: Math.round(14 * App.textScale)
        }
        GradientButton {
            objectName: "okButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            iconName: "object-select-symbolic"
            label: qsTr("OK")
            pressAction: () => sheet.request.accept()
        }
    }
}
