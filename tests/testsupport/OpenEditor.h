#pragma once

#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

namespace tavo::ado {
class Connection;
}

namespace tavo {
class CConfigSettings;
}

namespace tavo::test {

/// An editor window opened on one row, whatever its wrapper's type, so a
/// table of cases can hold the editors of several windows.
struct OpenEditor {
    virtual ~OpenEditor() = default;
    virtual QWidget* Widget() = 0;
};

template <class Wrapper>
struct OpenEditorOf : OpenEditor {
    Wrapper wrapper;
    QWidget* Widget() override { return wrapper.Widget(); }
};

/// A `Wrapper` on the connection and configuration, its row read by
/// `refresh` (which must succeed), its window shown.
template <class Wrapper>
std::unique_ptr<OpenEditor> Open(std::shared_ptr<ado::Connection> conn,
                                 std::shared_ptr<CConfigSettings> settings,
                                 const std::function<bool(Wrapper&)>& refresh) {
    auto editor = std::make_unique<OpenEditorOf<Wrapper>>();
    editor->wrapper.AdoConnectionRef(std::move(conn));
    editor->wrapper.ConfigSettingsRef(std::move(settings));
    EXPECT_TRUE(refresh(editor->wrapper));
    editor->Widget()->show();
    return editor;
}

}  // namespace tavo::test
