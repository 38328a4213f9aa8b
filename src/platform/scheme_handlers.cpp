// The handlers of the two schemes (their addresses: framework/page_addresses.h): pondrik:// serves
// the embedded pages, asset:// serves files of the resource folder (with Range requests) and
// nothing outside it.
#include <brotli/decode.h>
#include <libsoup/soup.h>
#include <sys/stat.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app_context.h"
#include "platform/application_impl.h"

namespace pondrik {

namespace {

void finish_error(WebKitURISchemeRequest* request, GIOErrorEnum code, const std::string& text) {
    GError* error = g_error_new_literal(G_IO_ERROR, code, text.c_str());
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
}

void finish(WebKitURISchemeRequest* request, GBytes* body, int status, const char* mime,
            const std::vector<std::pair<std::string, std::string>>& headers) {
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, mime);
    SoupMessageHeaders* h = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // The headers given here replace the response's own, content type included: without it a
    // "nosniff" style sheet is refused.
    soup_message_headers_append(h, "Content-Type", mime);
    for (const auto& [name, value] : headers) {
        soup_message_headers_append(h, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, h);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

std::vector<std::string> split_spaces(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string part; in >> part;) {
        out.push_back(part);
    }
    return out;
}

void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    const auto* pages = static_cast<const EmbeddedAssets*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") {
        path = "/index.html";
    }
    const EmbeddedAsset* asset = pages ? pages->find(path) : nullptr;
    if (!asset) {
        finish_error(request, G_IO_ERROR_NOT_FOUND, "not found: " + path);
        return;
    }
    // Decompressed once, kept for the program's life (the pages are small and few).
    static std::map<const EmbeddedAsset*, GBytes*> cache;
    GBytes*& body = cache[asset];
    if (!body) {
        std::string out(asset->size, '\0');
        size_t size = asset->size;
        if (BrotliDecoderDecompress(asset->brotli_size, asset->brotli, &size,
                                    reinterpret_cast<uint8_t*>(out.data())) !=
                BROTLI_DECODER_RESULT_SUCCESS ||
            size != asset->size) {
            cache.erase(asset);
            finish_error(request, G_IO_ERROR_INVALID_DATA, "corrupt page: " + path);
            return;
        }
        body = g_bytes_new(out.data(), out.size());
    }
    std::vector<std::pair<std::string, std::string>> headers = {
        {"X-Content-Type-Options", "nosniff"}};
    if (std::string(asset->mime).starts_with("text/html")) {
        headers.emplace_back("Content-Security-Policy",
                             content_security_policy(split_spaces(asset->script_hashes)));
    }
    finish(request, body, 200, asset->mime, headers);
}

const char* media_type(const std::string& path) {
    static const std::map<std::string, const char*> types = {
        {".mov", "video/quicktime"}, {".mp4", "video/mp4"},     {".webm", "video/webm"},
        {".png", "image/png"},       {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},       {".svg", "image/svg+xml"}, {".json", "application/json"},
    };
    auto dot = path.rfind('.');
    auto it = dot == std::string::npos ? types.end() : types.find(path.substr(dot));
    return it == types.end() ? "application/octet-stream" : it->second;
}

// "bytes=START-END", "bytes=START-" or "bytes=-SUFFIX" against a file of `size` bytes; false when
// unsatisfiable or not of these forms.
bool parse_range(const std::string& header, std::uint64_t size, std::uint64_t& first,
                 std::uint64_t& last) {
    if (!header.starts_with("bytes=") || header.find(',') != std::string::npos || size == 0) {
        return false;
    }
    std::string bounds = header.substr(6);
    auto dash = bounds.find('-');
    if (dash == std::string::npos) {
        return false;
    }
    std::string a = bounds.substr(0, dash), b = bounds.substr(dash + 1);
    auto number = [](const std::string& s, std::uint64_t& out) {
        if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) {
            return false;
        }
        out = std::stoull(s);
        return true;
    };
    if (a.empty()) {
        std::uint64_t suffix = 0;
        if (!number(b, suffix) || suffix == 0) {
            return false;
        }
        first = suffix >= size ? 0 : size - suffix;
        last = size - 1;
        return true;
    }
    if (!number(a, first) || first >= size) {
        return false;
    }
    if (b.empty()) {
        last = size - 1;
    } else if (!number(b, last) || last < first) {
        return false;
    }
    last = std::min(last, size - 1);
    return true;
}

void serve_asset(WebKitURISchemeRequest* request, gpointer data) {
    const auto* resources = static_cast<const ResourceFolder*>(data);
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    // The path exactly as the address carries it (still percent-encoded).
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr);
    std::string raw_path = parsed ? g_uri_get_path(parsed) : "";
    if (parsed) {
        g_uri_unref(parsed);
    }
    auto file = resources->file_for_url_path(raw_path);
    if (!file) {
        finish_error(request, G_IO_ERROR_PERMISSION_DENIED, "refused: not a file of the resources");
        return;
    }
    FILE* f = std::fopen(file->c_str(), "rb");
    struct stat st {};
    if (!f || fstat(fileno(f), &st) != 0) {
        if (f) {
            std::fclose(f);
        }
        finish_error(request, G_IO_ERROR_NOT_FOUND, "cannot read the file");
        return;
    }
    std::uint64_t size = static_cast<std::uint64_t>(st.st_size);
    std::uint64_t first = 0, last = size == 0 ? 0 : size - 1;
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers = {
        {"Accept-Ranges", "bytes"}, {"Access-Control-Allow-Origin", "*"}};
    SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* range =
        request_headers ? soup_message_headers_get_one(request_headers, "Range") : nullptr;
    if (range) {
        if (!parse_range(range, size, first, last)) {
            std::fclose(f);
            GBytes* empty = g_bytes_new(nullptr, 0);
            finish(request, empty, 416, media_type(*file),
                   {{"Content-Range", "bytes */" + std::to_string(size)},
                    {"Access-Control-Allow-Origin", "*"}});
            g_bytes_unref(empty);
            return;
        }
        status = 206;
        headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                  std::to_string(last) + "/" +
                                                  std::to_string(size));
    }
    std::size_t length = size == 0 ? 0 : static_cast<std::size_t>(last - first + 1);
    std::string body(length, '\0');
    bool ok = std::fseek(f, static_cast<long>(first), SEEK_SET) == 0 &&
              std::fread(body.data(), 1, length, f) == length;
    std::fclose(f);
    if (!ok) {
        finish_error(request, G_IO_ERROR_FAILED, "cannot read the file");
        return;
    }
    GBytes* bytes = g_bytes_new(body.data(), body.size());
    finish(request, bytes, status, media_type(*file), headers);
    g_bytes_unref(bytes);
}

}  // namespace

void register_pages_scheme(WebKitWebContext* context, const EmbeddedAssets* pages) {
    webkit_web_context_register_uri_scheme(context, "pondrik", serve_page,
                                           const_cast<EmbeddedAssets*>(pages), nullptr);
}

void register_asset_scheme(WebKitWebContext* context, const ResourceFolder* resources) {
    webkit_web_context_register_uri_scheme(context, "asset", serve_asset,
                                           const_cast<ResourceFolder*>(resources), nullptr);
}

}  // namespace pondrik
