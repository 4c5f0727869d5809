// What the opener lets through, how it encodes mail, and the real spawn path.
#include <gtest/gtest.h>

#include "platform/services/email_composer.h"
#include "platform/services/url_opener.h"
#include "support/log_capture.h"

using namespace platform;

namespace {

using Argv = std::vector<std::string>;

TEST(UrlOpener, RefusesAnythingButHttpHttpsAndMailtoWithOneLine) {
    // Grouped by what must be caught: other schemes, characters a shell would act on, malformed
    // hosts, ports and escapes, and mail headers. Ports 0 and 65536 sit just outside the accepted
    // range. In mail only subject and body may appear, once each, so cc, bcc, to and attachments
    // are refused.
    const char* refused[] = {
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://host.example/x",
        "$(reboot)",
        "https://x.example/`id`",
        "https://x.example/a b",
        "https://x.example/\"; rm -rf ~",
        "https://x.example/|sh",
        "https://x.example/\nsecond line",
        "-h",
        "",
        "https://",
        "https:x.example",
        "https://-x.example",
        "https://x..example",
        "https://good.example@evil.example/",
        "https://x.example:80a/",
        "https://x.example/%zz",
        "mailto:a b@x.example",
        "mailto:nobody",
        "mailto:@x.example",
        "data:text/html,hi",
        "https://x.example:0/",
        "https://x.example:65536/",
        "https://x.example:99999/",
        "mailto:f@x.example?subject=a&cc=spy@evil.example",
        "mailto:f@x.example?bcc=spy@evil.example",
        "mailto:f@x.example?body=a&attach=%2Fetc%2Fpasswd",
        "mailto:f@x.example?Attachment=~/.ssh/id_rsa",
        "mailto:f@x.example?subject=a&subject=b",
        "mailto:f@x.example?to=other@x.example",
        "mailto:f@x.example#x",
    };
    for (const char* url : refused) {
        // Capture and opener are new for each address, so "one line" and "nothing launched" hold
        // for that address alone.
        testing_support::LogCapture log;
        UrlOpener opener = UrlOpener::Recording();
        EXPECT_FALSE(opener.Open(url)) << url;
        EXPECT_TRUE(opener.Launched().empty()) << url;
        ASSERT_EQ(log.Lines(), 1u) << url;
        EXPECT_TRUE(log.Contains("UrlOpener: refused to open")) << url;
        // One refused address contains a newline. Echoing it raw would split the log line in two.
        EXPECT_EQ(log::Captured()[0].text.find('\n'), std::string::npos) << "the line stays one line";
    }
}

TEST(UrlOpener, OpensWellFormedAddressesAsOneArgument) {
    // Counterparts of the refused list: an upper-case scheme, a port of 65535, valid escapes and a
    // mail body with encoded line breaks.
    const char* accepted[] = {
        "https://velmora.example/more-games",
        "http://velmora.example:8080/a/b?c=d&e=f#g",
        "HTTPS://Velmora.Example/path;params(1)!*'",
        "https://x.example/caf%C3%A9",
        "mailto:feedback@velmora.example",
        "mailto:first.last+tag@mail.velmora.example?subject=hi%20there",
        "mailto:f@x.example?subject=a&body=b%0D%0Ac",
        "https://x.example:65535/",
    };
    // One opener serves the whole loop, so the final comparison also checks the order of the
    // launches.
    UrlOpener opener = UrlOpener::Recording();
    std::vector<Argv> expected;
    for (const char* url : accepted) {
        testing_support::LogCapture log;
        EXPECT_TRUE(opener.Open(url)) << url;
        EXPECT_EQ(log.Lines(), 0u) << url;
        // The address is expected unchanged and as a single argument, with no quoting and no
        // change of case.
        expected.push_back({"xdg-open", url});
    }
    EXPECT_EQ(opener.Launched(), expected);
}

TEST(UrlOpener, MailFieldsArePercentEncoded) {
    // Letters, digits and - . _ ~ stay as they are, and other bytes become %XX. Encoding goes byte
    // by byte, so a two-byte UTF-8 letter gives two escapes.
    EXPECT_EQ(UrlOpener::PercentEncode("1 , 1.0"), "1%20%2C%201.0");
    EXPECT_EQ(UrlOpener::PercentEncode("a&b=c?d#e/f"), "a%26b%3Dc%3Fd%23e%2Ff");
    // A lone line feed becomes %0D%0A, and an existing CR LF pair stays one line break instead of
    // gaining a second CR.
    EXPECT_EQ(UrlOpener::PercentEncode("line\nnext\r\nlast"), "line%0D%0Anext%0D%0Alast");
    EXPECT_EQ(UrlOpener::PercentEncode("\xC3\xA9-._~"), "%C3%A9-._~");

    UrlOpener opener = UrlOpener::Recording();
    EmailComposer mail(opener);
    ASSERT_TRUE(mail.SendEmail("Velmora", "com.velmora", "1 , 1.0", "feedback@velmora.example"));
    ASSERT_EQ(opener.Launched().size(), 1u);
    // Decoded, the body is "Package: com.velmora", "Version: 1 , 1.0" and an empty line, each
    // ended by CR LF.
    EXPECT_EQ(opener.Launched()[0],
              (Argv{"xdg-open", "mailto:feedback@velmora.example?subject=Velmora%20feedback"
                                "&body=Package%3A%20com.velmora%0D%0AVersion%3A%201%20%2C%201.0%0D%0A%0D%0A"}));
}

TEST(UrlOpener, MailToARecipientThatIsNoPlainAddressIsRefused) {
    // The first two would smuggle extra headers into the mailto address if the recipient were
    // pasted in unchecked.
    for (const char* to : {"a@x.example?cc=b@y.example", "a@x.example&body=x", "not an address", ""}) {
        testing_support::LogCapture log;
        UrlOpener opener = UrlOpener::Recording();
        EXPECT_FALSE(opener.ComposeMail(to, "s", "b")) << to;
        EXPECT_TRUE(opener.Launched().empty()) << to;
        EXPECT_EQ(log.Lines(), 1u) << to;
    }
}

TEST(UrlOpener, SpawnStartsAProgramFromItsArgumentVector) {
    testing_support::LogCapture log;
    // The program is found by its bare name, and "true" ignores its arguments, so only the start
    // itself is being tested.
    EXPECT_TRUE(UrlOpener::Spawn({"true", "https://x.example/$(touch /tmp/never)"}));
    EXPECT_EQ(log.Lines(), 0u);
    // A program that does not exist has to be reported by Spawn itself, with false and one line,
    // and not just by a child that ends early.
    EXPECT_FALSE(UrlOpener::Spawn({"velmora-no-such-program", "https://x.example"}));
    EXPECT_EQ(log.Lines(), 1u);
    EXPECT_TRUE(log.Contains("could not start 'velmora-no-such-program'"));

    std::vector<Argv> seen;
    UrlOpener opener([&seen](const Argv& argv) {
        seen.push_back(argv);
        return false; // the desktop has no opener
    });
    // The address is fine, so the false comes from the launcher. The single entry in seen shows
    // that no second attempt or other program follows.
    EXPECT_FALSE(opener.Open("https://x.example"));
    EXPECT_EQ(seen, (std::vector<Argv>{{"xdg-open", "https://x.example"}}));
}

} // namespace
