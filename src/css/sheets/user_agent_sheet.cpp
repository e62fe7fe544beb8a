/*
 * Holds the default rules for every page as one string literal and hands them out unparsed.
 * page_sheets() parses them before anything else and returns the error when that fails, so text
 * that parse() rejects here leaves a page with no sheets at all.
 */
#include "css/sheets/user_agent_sheet.h"

namespace tavnor::css {

std::string_view user_agent_sheet() {
    // Static, so the returned view stays valid for the whole run.
    static constexpr std::string_view text =
        "html,body,main,article,section,header,footer,nav,div,p,h1,h2,h3,h4,h5,h6,ul,ol,li,pre,"
        "aside,form,figure,figcaption,blockquote,details,summary,address,dl,dt,dd,table,tr,tbody,"
        "thead,hr {display:block}\n"
        "head,title,style,script,meta,link,template,noscript,source,[hidden] {display:none}\n"
        "a {color:#5044bd}\n"
        "body {margin:8px;color:#161b29}\n"
        "h1 {font-size:32px;margin:21px 0}\n"
        "h2 {font-size:24px;margin:20px 0}\n"
        "h3 {font-size:19px;margin:18px 0}\n"
        "p,ul,ol,pre {margin:16px 0}\n"
        "ul,ol {padding-left:32px}\n"
        "li {margin:4px 0}\n"
        "pre {white-space:pre-wrap}\n"
        "button,input,select {display:inline-block;padding:6px "
        "12px;background-color:#e6e6ee;color:#171826;border-radius:5px}\n"
        "hr {height:1px;background-color:#b9b9c1;margin:8px 0}\n"
        "\n"
        "summary {cursor:pointer}\n"
        "dialog:not([open]) {display:none}";
    return text;
}

}  // namespace tavnor::css
