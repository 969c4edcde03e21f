// The batch dump's view of controls on real widgets: the fields that apply to each kind of control, as
// the user-like actions leave them.

#include "hostapp/ControlDump.h"

#include "host/controls/Colors.h"
#include "host/controls/ControlAccess.h"
#include "host/controls/TComboBox.h"
#include "host/controls/TEdit.h"
#include "host/controls/TMaskEdit.h"
#include "host/controls/TRadioButton.h"

#include <QJsonObject>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using namespace evolcusto::host;
using evolcusto::hostapp::describeControl;
using evolcusto::hostapp::describeControls;

// Puts an edit, a combo, a radio button and a masked edit under one plain widget, works them
// through the ControlAccess functions and checks the JSON that describes them. Common fields such
// as name, text and position sit beside fields that depend on the kind of control, such as the
// index of a combo or the checked state of a radio button. The descriptions are taken after the
// actions, so they show the resulting state.
TEST(ControlDump, DescribesWhatEachControlShows) {
    QWidget root;
    auto* edit = new TEdit(&root);
    edit->setObjectName("edtSgCia");
    edit->setGeometry(100, 105, 55, 21);
    setColor(edit, clBtnFace);
    edit->setEnabled(false);
    auto* combo = new TComboBox(&root);
    combo->setObjectName("cbbTipoGrafico");
    combo->addItems({"Empresa", "Companhia"});
    auto* radio = new TRadioButton(&root);
    radio->setObjectName("rbtSem");

    // The edit is already disabled here, and the text must still arrive and show up in its
    // description.
    setControlText(findControl(&root, "edtSgCia"), "vbr");
    pickIndex(combo, 1);
    checkControl(radio);

    // A copy of the state at this moment; later changes to the edit would not appear in it.
    const QJsonObject e = describeControl(edit);
    EXPECT_EQ(e["name"].toString(), "edtSgCia");
    EXPECT_EQ(e["text"].toString(), "vbr");
    EXPECT_FALSE(e["enabled"].toBool());
    EXPECT_EQ(e["color"].toString(), "clBtnFace");
    EXPECT_EQ(e["left"].toInt(), 100);
    EXPECT_EQ(e["top"].toInt(), 105);
    EXPECT_EQ(e["width"].toInt(), 55);
    EXPECT_EQ(e["height"].toInt(), 21);
    EXPECT_FALSE(e.contains("index")) << "an edit has no item index";
    EXPECT_EQ(describeControl(combo)["index"].toInt(), 1);
    EXPECT_EQ(describeControl(combo)["text"].toString(), "Companhia");
    EXPECT_TRUE(describeControl(radio)["checked"].toBool());
    EXPECT_TRUE(describeControls(&root).contains("cbbTipoGrafico"));

    auto* med = new TMaskEdit(&root);
    med->setObjectName("medCdProduto");
    med->SetEditMask("9.99.999.9999;0;_");
    setControlText(med, "1010010001");
    // The masked edit is described twice over: "text" holds the bare digits and "editText" the
    // same digits with the dots of the mask.
    EXPECT_EQ(describeControl(med)["text"].toString(), "1010010001");
    EXPECT_EQ(describeControl(med)["editText"].toString(), "1.01.001.0001");
}

} // namespace
