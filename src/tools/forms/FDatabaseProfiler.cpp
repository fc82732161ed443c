/*
 * Shows facts about the lent database connection as a tree. Loading the window and the Refresh
 * button both lead to RefreshForm, which lets CProfileTree build a flat list of nodes and turns it
 * into tree items by matching parent keys. Progress texts go to the status bar during the build.
 * The old tree is cleared only after a build without failure.
 */
#include "tools/forms/FDatabaseProfiler.h"

#include <unordered_map>

#include <QHBoxLayout>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "ado/Catalog.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "tools/CProfileTree.h"

namespace tavo {

FDatabaseProfiler::FDatabaseProfiler(QWidget* parent) : CFormWindow(parent) {
    setObjectName("FDatabaseProfiler");
    setWindowTitle("Database Profiler");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    HelpTopic("database_profiler");
    resize(560, 520);

    auto* layout = new QVBoxLayout(this);
    tvwDbInfo = new QTreeWidget(this);
    tvwDbInfo->setObjectName("tvwDbInfo");
    tvwDbInfo->setHeaderHidden(true);
    tvwDbInfo->setColumnCount(1);
    layout->addWidget(tvwDbInfo, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnRefresh = new QPushButton("&Refresh", this);
    btnRefresh->setObjectName("btnRefresh");
    btnRefresh->setAutoDefault(false);
    buttons->addWidget(btnRefresh);
    btnOK = new QPushButton("C&lose", this);
    btnOK->setObjectName("btnOK");
    btnOK->setDefault(true);
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(true);
    layout->addWidget(StatusBar1);

    connect(btnRefresh, &QPushButton::clicked, this, [this] { RefreshForm(); });
    connect(btnOK, &QPushButton::clicked, this, [this] { hide(); });
}

FDatabaseProfiler::~FDatabaseProfiler() = default;

void FDatabaseProfiler::FormLoad() {
    RefreshForm();
}

// The build runs inside the same call, so the text is painted at once instead of waiting for the
// event loop.
void FDatabaseProfiler::Status(const std::string& text) {
    StatusBar1->showMessage(QString::fromStdString(text));
    StatusBar1->repaint();
}

bool FDatabaseProfiler::RefreshForm() {
    const auto& connection = AdoConnectionRef();
    const auto& settings = ConfigSettingsRef();
    if (!connection || !settings) return false;
    // If the dialect is missing or throws a standard exception, the type stays unknown and the
    // build still goes ahead.
    EDBType dbType = EDBType_Unknown;
    try {
        if (auto dialect = settings->DBInfo()) dbType = dialect->DBType();
    } catch (const std::exception&) {
    }
    ado::Catalog catalog(connection);
    std::string failure;
    const auto nodes = CProfileTree::Build(
        *connection, dbType, catalog, [this](const std::string& text) { Status(text); }, &failure);
    readFailed_ = !failure.empty();
    if (readFailed_) {
        // What could not be read would show as no tables, columns or
        // indexes: the tree keeps what it showed, and the box says why.
        host::MsgBox("Unable to retrieve database information: " + failure, host::vbCritical);
        return false;
    }
    tvwDbInfo->clear();
    std::unordered_map<std::string, QTreeWidgetItem*> items;
    // Relies on parents standing before their children in the list. A node whose parent key is not
    // in the map yet is left out, and so are the nodes below it.
    for (const CProfileTree::Node& node : nodes) {
        QTreeWidgetItem* item = nullptr;
        if (node.Parent.empty()) {
            item = new QTreeWidgetItem(tvwDbInfo);
        } else {
            auto parent = items.find(node.Parent);
            if (parent == items.end()) continue;
            item = new QTreeWidgetItem(parent->second);
        }
        item->setText(0, QString::fromStdString(node.Text));
        item->setData(0, Qt::UserRole, QString::fromStdString(node.Key));
        // emplace keeps the first item of a repeated key, so later children attach to that one.
        items.emplace(node.Key, item);
        // Set after the item was placed in the tree, because the expanded state belongs to the
        // view.
        if (node.Expanded) item->setExpanded(true);
    }
    return true;
}

}  // namespace tavo
