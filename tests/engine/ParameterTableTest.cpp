#include "engine/ParameterTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using gouge::EngineSettings;
using gouge::parameterTable;

// The engine's own defaults must be what the processor hands it for the parameters' defaults,
// and every engine setting must be fed by exactly one parameter: a field added to the settings
// without a row in the table, or two rows feeding one field, fails here.
TEST (ParameterTable, FeedsEveryEngineSettingOnceWithItsDefault)
{
    const EngineSettings defaults;
    std::set<const float*> fed; // the fields fed, by address in one settings object

    for (const auto& description : parameterTable)
    {
        if (description.engineField == nullptr)
            continue;

        EXPECT_TRUE (fed.insert (&(defaults.*description.engineField)).second)
            << description.id << " feeds a field already fed";
        // Within float rounding: 60 x 0.01f is one step away from 0.6f.
        EXPECT_FLOAT_EQ (defaults.*description.engineField, description.defaultValue * description.engineScale)
            << description.id;
    }

    EXPECT_EQ (fed.size() * sizeof (float), sizeof (EngineSettings)) << "an engine setting no parameter feeds";
}

TEST (ParameterTable, NamesIdsAndOptionsAreUniqueAndRangesHoldTheirDefaults)
{
    std::set<std::string> ids, names, options;

    for (const auto& description : parameterTable)
    {
        EXPECT_TRUE (ids.insert (description.id).second) << description.id;
        EXPECT_TRUE (names.insert (description.name).second) << description.name;
        EXPECT_TRUE (options.insert (description.renderOption).second) << description.renderOption;
        EXPECT_LT (description.start, description.end) << description.id;
        EXPECT_GE (description.defaultValue, description.start) << description.id;
        EXPECT_LE (description.defaultValue, description.end) << description.id;
        EXPECT_EQ (gouge::parameterIndex (description.id), (std::size_t) (&description - parameterTable.data()));
    }

    EXPECT_EQ (gouge::parameterIndex ("noSuchParameter"), parameterTable.size());
}
