#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QMenu;
class QPoint;
class QTreeWidgetItem;

namespace Ui {
class FInpSrcCatMaint;
}

namespace tavo {

/// "Input Sources Category Maintenance": the category tree under "Input
/// Source Categories", each category with its input sources (blue) before
/// its sub-categories. Categories are added, renamed (label editing, refused
/// on the root and on input sources), removed; input sources are added
/// through the picker "Select Input Source" and removed; the category file
/// and the input-source file are loaded and saved. Loading a category file
/// replaces all categories and memberships in one transaction once a file is
/// chosen, so a cancelled choice or a failed load loses nothing. Nodes keep
/// their ids beside their keys. No remembered placement.
class FInpSrcCatMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FInpSrcCatMaint(QWidget* parent = nullptr);
    ~FInpSrcCatMaint() override;

    /// Rebuilds the tree from the tables; the root is selected afterwards.
    /// A tree that cannot be read is said in a box and the tree stays as it
    /// was: false.
    bool RefreshTree();
    /// Whether the tree built when the window loaded could be read; a window
    /// whose tree could not is not to be shown, as it would show no category.
    bool TreeRead() const { return treeRead_; }

  protected:
    void FormLoad() override;

  private:
    void onNodeClick();
    void onPopup(const QPoint& at);
    void onAddCategory();
    void onRenameCategory();
    void onRemoveCategory();
    void onAddInputSource();
    void onRemoveInputSource();
    void onLoadCategoryFile();
    void onLoadInputSourceFile();
    void onSaveCategoryFile();
    void onSaveInputSourceFile();
    /// Saves the category file (true) or the input-source file.
    void SaveFile(bool categoryFile);
    /// Writes the new name of the category whose label was edited.
    void AfterLabelEdit(QTreeWidgetItem* item);
    /// Selects and expands the node of `key` when the tree holds it.
    void Reselect(const std::string& key);
    /// The selected node when it is a category node (the root included).
    QTreeWidgetItem* SelectedCategory() const;
    /// The file chosen in the open or save dialog; "" after Cancel.
    std::string AskFile(bool save, const char* filter, const char* title);
    void SetStatus(const std::string& text);

    std::unique_ptr<Ui::FInpSrcCatMaint> ui;
    QMenu* mnuCatOps_ = nullptr;
    QMenu* mnuInpSrcOps_ = nullptr;
    QTreeWidgetItem* renaming_ = nullptr;
    QString renamingFrom_;
    bool treeRead_ = false;
};

}  // namespace tavo
