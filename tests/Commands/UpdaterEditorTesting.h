#pragma once
// An editor connected to the document updaters and nothing else: start-up
// runs once per process and other suites restore the services they found, so
// the tests of derived annotation connect only what they need.

#include "engine/Commands/AnnotationUpdaters.h"
#include "engine/Commands/InputParser.h"
#include "engine/Drafting/DocumentUpdaters.h"

#include "EditorTesting.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorva::testing {

class UpdaterEditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = editorServices();
        editorServices() = fallbackEditorServices();
        InputParser::installEditorServices();
        AnnotationUpdaters::install();
        editorServices().runUpdaters = [](ZorvaDocument& doc) { return DocumentUpdaters::run(doc); };
        registry.ensureBuiltins();
        ed = std::make_unique<Editor>(ZorvaDocument(), registry);
    }
    void TearDown() override {
        ed.reset();
        Executor::main().runUntilIdle();
        editorServices() = saved_;
    }
    std::vector<std::string> run(std::string line) { return Executor::main().blockOn(ed->run(std::move(line))); }

    CommandRegistry registry;
    std::unique_ptr<Editor> ed;
    EditorServices saved_;
};

}  // namespace zorva::testing
