#include "archive/extract_all.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/file_io.h"
#ifdef DODARI_HAVE_IMAGES
#include "archive/image_entries.h"
#endif
#include "archive/progress.h"
#include "platform/path_resolver.h"

namespace dodari {

std::string ExtractReport::errorText() const
{
    std::string text;
    for (const auto& failure : failures)
        text += "Bug with this file : " + failure.target + "\r\n";
    return text;
}

std::optional<std::string> unsafeNameReason(std::string_view name)
{
    if (name.empty())
        return "empty name";
    if (name == "." || name == "..")
        return "the name \"" + std::string(name) + "\" would leave the target folder";
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '\\' || c == '/')
            return "the name holds a path separator";
        if (c == ':')
            return "the name holds a drive colon";
        if (u < 0x20 || u == 0x7F)
            return "the name holds a control character";
    }
    return std::nullopt;
}

namespace {

class Extractor {
public:
    Extractor(const Catalogue& catalogue, const std::string& baseDir, const ExtractOptions& options,
              IProgress* progress)
        : catalogue_(catalogue), base_(withTrailingSeparator(baseDir)), options_(options), progress_(progress)
    {
    }

    void walk(const TreeNode* node, const std::string& relDir, std::optional<std::string> inheritedProblem)
    {
        if (progress_)
            progress_->setPosition(static_cast<int>(visited_));
        ++visited_;
        const std::string rel = relDir.empty() ? node->text : relDir + '\\' + node->text;
        std::optional<std::string> problem = inheritedProblem;
        if (!problem)
            if (auto reason = unsafeNameReason(node->text))
                problem = "refused \"" + node->text + "\": " + *reason;
        if (node->isEntry())
            extractEntry(node, rel, problem);
        for (const auto& child : node->children)
            walk(child.get(), rel, problem);
    }

    ExtractReport report;

private:
    void extractEntry(const TreeNode* node, std::string rel, const std::optional<std::string>& problem)
    {
#ifdef DODARI_HAVE_IMAGES
        const bool asPng = options_.imagesAsPng && isImageEntryName(node->text);
#else
        const bool asPng = false;
#endif
        std::string pngRel = rel;
        if (asPng)
            pngRel = rel.substr(0, rel.rfind('.')) + ".png";
        const std::string shown = base_ + toNativePath(asPng ? pngRel : rel);
        if (problem) {
            report.failures.push_back({shown, *problem});
            return;
        }
        if (progress_) {
            progress_->setCaption(node->text);
            progress_->processEvents();
        }
        try {
#ifdef DODARI_HAVE_IMAGES
            if (asPng) {
                const QImage image = LoadImageEntry(catalogue_, node);
                if (!image.isNull()) {
                    QByteArray png;
                    QBuffer buffer(&png);
                    buffer.open(QIODevice::WriteOnly);
                    if (!image.save(&buffer, "PNG"))
                        throw std::runtime_error("cannot encode the image as PNG");
                    const std::string target = resolveForWrite(base_, pngRel);
                    writeFileAtomically(target, std::span(reinterpret_cast<const std::uint8_t*>(png.constData()),
                                                          static_cast<std::size_t>(png.size())));
                    ++report.extracted;
                    return;
                }
                // A picture the decoders leave alone is kept as it is stored.
            }
#endif
            ExtractEntryToFile(resolveForWrite(base_, rel), catalogue_, node);
            ++report.extracted;
        } catch (const std::exception& e) {
            report.failures.push_back({shown, e.what()});
        }
    }

    const Catalogue& catalogue_;
    std::string base_;
    ExtractOptions options_;
    IProgress* progress_;
    std::size_t visited_ = 0;
};

std::size_t countNodes(const TreeNode* node)
{
    std::size_t n = 1;
    for (const auto& child : node->children)
        n += countNodes(child.get());
    return n;
}

} // namespace

ExtractReport extractAll(const Catalogue& catalogue, const std::vector<const TreeNode*>& nodes,
                         const std::string& baseDir, const ExtractOptions& options, IProgress* progress)
{
    Extractor extractor(catalogue, baseDir, options, progress);
    if (progress) {
        std::size_t total = 0;
        for (const TreeNode* node : nodes)
            if (node)
                total += countNodes(node);
        progress->setMaximum(static_cast<int>(total));
        progress->showIfHidden();
        progress->processEvents();
    }
    for (const TreeNode* node : nodes) {
        if (node == nullptr)
            continue;
        std::string relDir;
        std::optional<std::string> problem;
        for (const TreeNode* p = node->parent; p; p = p->parent) {
            if (auto reason = unsafeNameReason(p->text))
                problem = "refused \"" + p->text + "\": " + *reason;
        }
        if (node->parent)
            relDir = Catalogue::GetNodePath(node->parent);
        extractor.walk(node, relDir, problem);
    }
    return std::move(extractor.report);
}

} // namespace dodari
