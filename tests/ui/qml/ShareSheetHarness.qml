// The share sheet as the app builds it (its interface file from the app's resources) over a
// black page, for the sheet's window test.
import QtQuick
import Nocterra

Window {
    id: root

    required property ShareSheetModel sheet

    width: 360
    height: 640
    color: "black"

    ShareSheet {
        sheet: root.sheet
    }
}
