import QtQuick
import Pivra
import QtQuick.Controls

// The error line under a form field. It keeps its place while empty, so the fields below never
// move when an error comes or goes (a click aimed at one field would land in another).
// - text: the error, "" for none
// - textName: the object name of the shown text (for tests)
Item {
    id: root
    property string text
    property alias textName: line.objectName

    implicitHeight: Math.max(line.implicitHeight, metrics.height)

    FontMetrics { id: metrics; font: AppTextStyle.caption }
    Label {
        id: line
        width: parent.width
        visible: root.text.length > 0
        text: root.text
        color: AppTheme.error
        font: AppTextStyle.caption
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
    }
}
