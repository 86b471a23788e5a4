// Every generated message type, filled from a sample answer that sets every property, read,
// written back and compared; run under AddressSanitizer this also checks that each tree is
// freed exactly once.
#include <gtest/gtest.h>

#include "platform/soap/Codec.h"
#include "platform/soap/Registry.h"
#include "support/SoapSample.h"
#include "support/XmlCanon.h"
#include "tms/generated/CargasService.h"

namespace {

using testsupport::XmlCanon;
using namespace testsupport::soapsample;

TEST(CargasRoundTrip, EveryTypeReadsAndWritesBackUnchanged) {
    soap::Options options;
    options.firm = kFirm;
    size_t classes = 0;
    for (const soap::TypeInfo* type : soap::Registry::Instance().types()) {
        if (type->form != soap::TypeInfo::Form::Class) continue;
        ++classes;
        std::string sample = Sample(*type);
        std::unique_ptr<soap::Remotable> object = soap::ReadElement(sample, *type, options);
        ASSERT_TRUE(object) << type->name;
        for (const soap::PropInfo& p : type->props)
            EXPECT_TRUE(soap::Specified(p, *object)) << type->name << "." << p.name << " was not read";
        std::string written = soap::WriteElement(*type, object.get(), "urn:t", "M", options);
        ASSERT_EQ(XmlCanon::Of(written), XmlCanon::Of(sample)) << type->name;
        // The same tree read again from what was written gives the same text.
        auto again = soap::ReadElement(written, *type, options);
        EXPECT_EQ(soap::WriteElement(*type, again.get(), "urn:t", "M", options), written) << type->name;
    }
    EXPECT_EQ(classes, 468u) << "content and element classes";
}

}  // namespace
