// The share sheet as the app builds it (its interface file from the app's resources) over a
// black page, for the sheet's window test.
import QtQuick
import Nocterra
import "qrc:/qml" as Interface

Window {
    id: root

    required property ShareSheet sheet

    width: 360
    height: 640
    color: "black"

    Interface.ShareSheet {
        sheet: root.sheet
    }
}
