import QtQuick
import QtQuick.Layouts
import Solvane.Shell
import Solvane.Screen
import Solvane.Controls

// The system's language, English or Arabic; the choice applies at once and the sheet closes.
BottomSheet {
    id: sheet

    objectName: "languageSheet"

    ColumnLayout {
        width: parent.width
        spacing: 4

        Repeater {
            model: [{ code: "system", label: qsTr("Follow the system") },
                    { code: "en", label: "English" }, { code: "ar", label: "العربية" }]

            delegate: SvListRow {
                required property var modelData

                objectName: "language_" + modelData.code
                Layout.fillWidth: true
                text: modelData.label
                trailingIconName: sheet.request.details.current === modelData.code ? "object-select-symbolic" : ""
                onClicked: sheet.request.trigger(modelData.code)
            }
        }
    }
}
