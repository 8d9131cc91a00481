/*
 * Checks that the user-interface classes can be found in the global registry by name, along with
 * the listed fields and operations. One table drives the lookups, so a new class or name needs
 * only a new entry.
 */
#include "tests/ui/ui_fixture.hpp"

namespace {

// The names scenes use for the user-interface classes, their fields and operations.
TEST(UiRegistryTest, ClassesFieldsAndOperationsAreRegisteredByTheirSceneNames) {
  // This test has no fixture to set up the registry, so it registers the classes itself before the
  // first lookup.
  eng::ui::register_ui_classes();
  const struct {
    const char* cls;
    std::vector<const char*> fields;
    std::vector<const char*> ops;
  } cases[] = {
      {"RectTransform", {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"}, {}},
      {"Canvas", {"renderMode", "sortingOrder", "referenceResolution", "matchWidthOrHeight"}, {"enabled"}},
      {"CanvasGroup", {"alpha", "interactable", "blocksRaycasts", "ignoreParentGroups"}, {"alpha", "interactable", "blocksRaycasts"}},
      {"Image", {"sprite", "color", "fillAmount", "fillMethod", "raycastTarget", "type"}, {"enabled", "fillAmount"}},
      {"Text", {"text", "color", "fontSize", "richText", "raycastTarget"}, {"text", "enabled"}},
      {"Button", {"interactable", "onClick", "targetGraphic"}, {"interactable"}},
      {"Slider", {"minValue", "maxValue", "wholeNumbers", "value", "onValueChanged", "interactable"}, {"value"}},
      {"Dropdown", {"options", "value", "captionText", "itemText", "itemImage", "template", "onValueChanged"},
       {"value", "Show", "Hide", "ClearOptions"}},
      {"InputField", {"text", "characterLimit", "onValueChanged", "onEndEdit", "textComponent"}, {"text"}},
      {"ScreenFader", {"fadeColor", "startAlpha", "image"}, {"FadeIn", "FadeOut"}},
  };
  for (const auto& k : cases) {
    const eng::ClassInfo* info = eng::Registry::global().find(k.cls);
    // A missing class ends the test here, since info is dereferenced below; missing fields and
    // operations are only recorded, so one run reports them all.
    ASSERT_NE(info, nullptr) << k.cls;
    EXPECT_TRUE(info->create) << k.cls;
    for (const char* f : k.fields) EXPECT_NE(info->field(f), nullptr) << k.cls << "." << f;
    for (const char* o : k.ops) {
      const eng::OpInfo* op = info->op(o);
      // An operation the class itself does not have may still come from the set shared by
      // behaviours, so either source satisfies the table.
      if (!op) op = eng::Registry::global().behaviour_op(o);
      EXPECT_NE(op, nullptr) << k.cls << "." << o;
    }
  }
  // Abstract bases are there for inherited fields but cannot be created.
  EXPECT_FALSE(eng::Registry::global().find("Graphic")->create);
  EXPECT_FALSE(eng::Registry::global().find("Selectable")->create);
}

}  // namespace
