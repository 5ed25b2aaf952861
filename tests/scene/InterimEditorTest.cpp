#include "scene/InterimEditor.h"

#include "editor-kit/Palette.h"
#include "engine/VeskProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

struct InterimEditorTest : public ::testing::Test
{
    InterimEditorTest()
    {
        editor.reset (dynamic_cast<InterimEditor*> (processor.createEditor()));
    }

    float parameterValue() const
    {
        return processor.parameterState.getRawParameterValue ("vesk")->load();
    }

    VeskProcessor processor;
    std::unique_ptr<InterimEditor> editor;
};

TEST_F (InterimEditorTest, ProcessorOpensTheKitEditorAtTheDesignSize)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 560);
    EXPECT_EQ (editor->getHeight(), 420);
    EXPECT_TRUE (editor->isResizable());

    // The embedded art has a logo but no knob picture: the badge shows and
    // the knob is the vector one, centred in the content.
    EXPECT_TRUE (editor->getChildren().contains (&editor->knob));
    EXPECT_FALSE (editor->knob.hasKnobArt());
    EXPECT_EQ (editor->knob.getBounds().getCentre(), editor->getContentBounds().getCentre());

    editor->setSize (1120, 840);
    EXPECT_EQ (editor->knob.getWidth(), 320);
    EXPECT_EQ (editor->knob.getBounds().getCentre(), editor->getContentBounds().getCentre());
}

TEST_F (InterimEditorTest, KnobAndParameterFollowEachOther)
{
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->knob.slider.getValue(), 35.0);

    auto* parameter = processor.parameterState.getParameter ("vesk");
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (80.0f));
    EXPECT_EQ (editor->knob.slider.getValue(), 80.0);

    editor->knob.slider.setValue (12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue(), 12.5f);
}

TEST_F (InterimEditorTest, PaintsTheEmbeddedPanelAndClosesCleanly)
{
    ASSERT_NE (editor, nullptr);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());

    // Panel art, so no title bar: the rule's row is not the kit's line colour.
    EXPECT_NE (image.getPixelAt (300, 30), bk::Palette::line);
    editor.reset();
}

} // namespace
