pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Qt.labs.folderlistmodel
import Solvane.Shell
import Solvane.Controls

// The file dialog inside the window, for a desktop that offers none of its own: the places
// (home, videos, music, downloads, drives) beside the folder shown, which opens in the videos
// folder and lists its folders first, then the video and audio files it holds.
T.Popup {
    id: dialog

    property var places: []
    property url startFolder
    property var nameFilters: []
    // How a folder's address is shown (the controller's shownPath).
    property var pathOf: (folder) => ""
    property url selected
    // The folder shown, a file URL.
    property url folder

    signal picked(url file)
    signal cancelled()

    function pickSelected() {
        if (dialog.selected.toString().length === 0)
            return;
        const file = dialog.selected;
        dialog.close();
        dialog.picked(file);
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(860, (parent ? parent.width : 860) - 48)
    height: Math.min(600, (parent ? parent.height : 600) - 48)
    padding: 16
    closePolicy: T.Popup.CloseOnEscape
    onAboutToShow: {
        dialog.selected = "";
        dialog.folder = dialog.startFolder;
        fileList.forceActiveFocus();
    }
    onClosed: {
        if (dialog.selected.toString().length === 0)
            dialog.cancelled();
    }

    FolderListModel {
        id: files

        showDirsFirst: true
        showDotAndDotDot: false
        showHidden: false
        caseSensitive: false
        nameFilters: dialog.nameFilters
        sortCaseSensitive: false
        folder: dialog.folder
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.5)
    }
    background: Rectangle {
        radius: App.theme.cardRadius
        color: App.theme.surface
        border.width: 1
        border.color: App.theme.divider
    }

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                text: qsTr("Pick a file")
                textFormat: Text.PlainText
                color: App.theme.textColor
                font.pixelSize: 18 * App.textScale
                font.bold: true
            }
            SvButton {
                objectName: "folderUp"
                kind: "text"
                leftPadding: 8
                rightPadding: 8
                implicitWidth: 40
                enabled: files.parentFolder.toString().length > 0
                iconName: "go-up-symbolic"
                toolTip: qsTr("Go to the folder above")
                Accessible.name: toolTip
                onClicked: dialog.folder = files.parentFolder
            }
            Text {
                objectName: "folderPath"
                Layout.fillWidth: true
                text: dialog.pathOf(dialog.folder)
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 13 * App.textScale
                elide: Text.ElideMiddle
                horizontalAlignment: Text.AlignLeft
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12

            ListView {
                id: placeList

                objectName: "places"
                Layout.preferredWidth: dialog.width >= 640 ? 190 : 150
                Layout.fillHeight: true
                clip: true
                model: dialog.places
                spacing: 2
                delegate: SvListRow {
                    id: place

                    required property var modelData

                    width: ListView.view.width
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 10
                    rightPadding: 10
                    iconName: place.modelData.icon
                    text: place.modelData.name
                    highlighted: dialog.folder.toString() === place.modelData.url.toString()
                    onClicked: dialog.folder = place.modelData.url
                }
            }
            Rectangle {
                Layout.fillHeight: true
                width: 1
                color: App.theme.divider
            }
            ListView {
                id: fileList

                objectName: "files"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: files
                keyNavigationEnabled: true
                T.ScrollBar.vertical: SvScrollBar {}
                delegate: SvListRow {
                    id: entry

                    required property int index
                    required property string fileName
                    required property url fileUrl
                    required property bool fileIsDir

                    objectName: "fileEntry_" + entry.fileName
                    width: ListView.view.width
                    topPadding: 6
                    bottomPadding: 6
                    iconName: entry.fileIsDir ? "folder-symbolic" : "emblem-videos-symbolic"
                    text: entry.fileName
                    highlighted: dialog.selected.toString() === entry.fileUrl.toString()
                    onClicked: {
                        if (entry.fileIsDir)
                            dialog.folder = entry.fileUrl;
                        else
                            dialog.selected = entry.fileUrl;
                    }
                    onDoubleClicked: {
                        if (!entry.fileIsDir) {
                            dialog.selected = entry.fileUrl;
                            dialog.pickSelected();
                        }
                    }
                }
                Text {
                    anchors.centerIn: parent
                    visible: files.status === FolderListModel.Ready && files.count === 0
                    text: qsTr("No video or audio files here")
                    textFormat: Text.PlainText
                    color: App.theme.mutedColor
                    font.pixelSize: 14 * App.textScale
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8

            Text {
                objectName: "fileFilter"
                Layout.fillWidth: true
                text: qsTr("Showing folders and video and audio files")
                textFormat: Text.PlainText
                color: App.theme.mutedColor
                font.pixelSize: 13 * App.textScale
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            SvButton {
                objectName: "fileCancel"
                kind: "outlined"
                text: qsTr("Cancel")
                onClicked: dialog.close()
            }
            SvButton {
                objectName: "fileOpen"
                kind: "filled"
                text: qsTr("Open")
                enabled: dialog.selected.toString().length > 0
                onClicked: dialog.pickSelected()
            }
        }
    }
}
