/*
 * Checks the layer type registry. Once cleared it finds nothing. While ScopedPrototypes holds its
 * three fakes, createLayerByClassName builds a fresh object of the matching type, but only for the
 * exact declared name; other case, extra spaces and unregistered classes give null. A registered
 * sub-layer type is found by createLayerByClassName too, while createSubLayerByClassName does not
 * find layer types.
 */
#include <gtest/gtest.h>

#include "LayerTestSupport.h"
#include "layers/StaticImageLayer.h"

TEST (LayerRegistry, CreatesNewObjectsByExactClassName)
{
    clearLayerTypeRegistry();
    EXPECT_EQ (createLayerByClassName ("Antique"), nullptr);

    {
        ScopedPrototypes kept;
        kept.antique.value = 3;

        std::unique_ptr<Layer> made (createLayerByClassName ("Antique"));
        ASSERT_NE (made, nullptr);
        EXPECT_NE (made.get(), &kept.antique);
        EXPECT_NE (dynamic_cast<FakeAntique*> (made.get()), nullptr);
        // A value of 0, not the prototype's 3, shows the object is newly made rather than a copy.
        EXPECT_EQ (static_cast<FakeAntique*> (made.get())->value, 0);

        for (auto* name : { "antique", "ANTIQUE", "", "Antique ", "FakeLayer", "StaticImageLayer" })
            EXPECT_EQ (createLayerByClassName (name), nullptr) << name;

        EXPECT_EQ (findLayerPrototype ("Faded"), &kept.faded);
        EXPECT_TRUE (isRegisteredLayerPrototype (&kept.patinelle));
        EXPECT_FALSE (isRegisteredLayerPrototype (made.get()));

        // Sub-layer classes are found after the layer classes.
        FakeLayer subPrototype;
        registerSubLayerType (&subPrototype);
        std::unique_ptr<Layer> sub (createLayerByClassName ("FakeLayer"));
        EXPECT_NE (sub, nullptr);
        std::unique_ptr<Layer> notSub (createSubLayerByClassName ("Antique"));
        EXPECT_EQ (notSub, nullptr);
    }

    EXPECT_EQ (createLayerByClassName ("Faded"), nullptr);
}

TEST (LayerRegistry, ClassNamesAreTheDeclaredOnes)
{
    FakeAntique a;
    StaticImageLayer base;
    EXPECT_EQ (getLayerClassName (a), "Antique");
    EXPECT_EQ (getLayerClassName (base), "StaticImageLayer");
    std::unique_ptr<Layer> again (base.createInstance());
    EXPECT_NE (dynamic_cast<StaticImageLayer*> (again.get()), nullptr);
}
