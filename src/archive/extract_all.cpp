#include "archive/extract_all.h"

#include <QImage>

#include "archive/catalogue.h"
#include "archive/entry_reader.h"
#include "archive/file_io.h"
#ifdef DODARI_HAVE_IMAGES
#include "archive/image_entries.h"
#endif
#include "archive/progress.h"
#include "platform/cp1252.h"
#include "platform/path_resolver.h"
#include "platform/stale_temporaries.h"

#include <unordered_map>
#include <unordered_set>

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

using Siblings = std::vector<std::unique_ptr<TreeNode>>;

// Walks the given subtrees depth-first in tree order (a node, its children, its next sibling)
// with an explicit stack, so that the depth of the tree never reaches the call stack, and with
// one relative path that grows and shrinks instead of a copy per level.
class Extractor {
public:
    Extractor(const Catalogue& catalogue, const std::string& baseDir, const ExtractOptions& options,
              IProgress* progress)
        : catalogue_(catalogue), base_(withTrailingSeparator(baseDir)), options_(options), progress_(progress)
    {
    }

    // nodes share one parent, whose catalogue path is relDir; problem is why that parent's
    // folder cannot be written (an ancestor with a hostile name), if it cannot.
    void run(const std::vector<const TreeNode*>& nodes, const std::string& relDir, std::optional<std::string> problem)
    {
        rel_ = relDir;
        problem_ = std::move(problem);
        problemDepth_ = problem_ ? 0 : kNoProblem;
        stack_.clear();
        const std::vector<std::optional<std::string>> shadows = shadowedAmong(nodes);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            enter(nodes[i], shadows[i]);
            while (!stack_.empty()) {
                Frame& top = stack_.back();
                const Siblings& children = top.node->children;
                if (top.next < children.size()) {
                    const std::size_t at = top.next++;
                    enter(children[at].get(), top.shadows[at]);
                    continue;
                }
                leave();
            }
        }
    }

    ExtractReport report;

private:
    static constexpr std::size_t kNoProblem = static_cast<std::size_t>(-1);
    // Marks an entry that an earlier archive's entry of the same path overrides.
    static inline const std::string kOverriddenMark = "\x01overridden";

    struct Frame {
        const TreeNode* node;
        std::size_t next = 0;
        std::size_t relLength = 0; // rel_ before this node's name was added
        // Per child: why it is not extracted because an earlier sibling lands on the same file.
        std::vector<std::optional<std::string>> shadows;
    };

    bool asPng(const TreeNode* node) const
    {
#ifdef DODARI_HAVE_IMAGES
        return options_.imagesAsPng && isImageEntryName(node->text);
#else
        (void)node;
        return false;
#endif
    }

    std::string targetName(const TreeNode* node) const
    {
        if (!asPng(node))
            return node->text;
        return node->text.substr(0, node->text.rfind('.')) + ".png";
    }

    // The entries among nodes (children of one parent) that would land on a file an earlier one
    // (in tree order) already takes: two records of one name, names that differ in letter case
    // only, or images that become the same ".png". The catalogue shows the first (a look-up
    // finds it, cat reads it); the same one is extracted. One archive holding two such records
    // is damaged: each further one is a failure. An entry that another archive of the game
    // already holds is that archive's override, as the game reads it: left out and counted.
    std::vector<std::optional<std::string>> shadowedAmong(const std::vector<const TreeNode*>& nodes) const
    {
        std::vector<std::optional<std::string>> shadows(nodes.size());
        std::unordered_map<std::string, const TreeNode*> taken;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const TreeNode* node = nodes[i];
            if (node == nullptr || !node->isEntry())
                continue;
            const auto [at, fresh] = taken.emplace(asciiUpper(targetName(node)), node);
            if (fresh)
                continue;
            const TreeNode* first = at->second;
            if (first->text == node->text && first->data->archive != node->data->archive &&
                !first->data->archive.empty() && !node->data->archive.empty())
                shadows[i] = kOverriddenMark;
            else
                shadows[i] = first->text == node->text
                                 ? "a second record of the same name; the first one is extracted"
                                 : "lands on the same file as \"" + first->text + "\", which is extracted";
        }
        return shadows;
    }

    std::vector<std::optional<std::string>> shadowedChildren(const TreeNode* node) const
    {
        if (node->children.empty())
            return {};
        std::vector<const TreeNode*> children;
        children.reserve(node->children.size());
        bool entries = false;
        for (const auto& child : node->children) {
            children.push_back(child.get());
            entries = entries || child->isEntry();
        }
        if (!entries)
            return std::vector<std::optional<std::string>>(children.size());
        return shadowedAmong(children);
    }

    void enter(const TreeNode* node, const std::optional<std::string>& shadowed)
    {
        if (progress_)
            progress_->setPosition(static_cast<int>(visited_));
        ++visited_;
        Frame frame{node, 0, rel_.size(), {}};
        if (!rel_.empty())
            rel_ += '\\';
        rel_ += node->text;
        if (!problem_) {
            if (auto reason = unsafeNameReason(node->text)) {
                problem_ = "refused \"" + node->text + "\": " + *reason;
                problemDepth_ = stack_.size() + 1;
            }
        }
        if (node->isEntry()) {
            if (!problem_ && shadowed && *shadowed == kOverriddenMark)
                ++report.overridden;
            else
                extractEntry(node, problem_ ? problem_ : shadowed);
        }
        frame.shadows = shadowedChildren(node);
        stack_.push_back(std::move(frame));
    }

    void leave()
    {
        rel_.resize(stack_.back().relLength);
        if (problemDepth_ == stack_.size()) {
            problem_.reset();
            problemDepth_ = kNoProblem;
        }
        stack_.pop_back();
    }

    void extractEntry(const TreeNode* node, const std::optional<std::string>& problem)
    {
        const bool png = asPng(node);
        std::string pngRel;
        if (png)
            pngRel = rel_.substr(0, rel_.rfind('.')) + ".png";
        const std::string& rel = png ? pngRel : rel_;
        if (problem) {
            report.failures.push_back({base_ + toNativePath(rel), *problem});
            return;
        }
        if (progress_) {
            progress_->setCaption(node->text);
            progress_->processEvents();
        }
        try {
            const std::string target = resolveForWrite(base_, rel);
#ifdef DODARI_HAVE_IMAGES
            if (png) {
                const QImage image = LoadImageEntry(catalogue_, node);
                if (!image.isNull()) {
                    writeTarget(target, encodePng(image));
                    ++report.extracted;
                    return;
                }
                // A picture the decoders leave alone is kept as it is stored, under its own name.
                const std::string own = resolveForWrite(base_, rel_);
                writeTarget(own, entryFileBytes(catalogue_, node));
                ++report.extracted;
                return;
            }
#endif
            writeTarget(target, entryFileBytes(catalogue_, node));
            ++report.extracted;
        } catch (const std::exception& e) {
            report.failures.push_back({base_ + toNativePath(rel), e.what()});
        }
    }

    void writeTarget(const std::string& target, std::span<const std::uint8_t> bytes)
    {
        const auto slash = target.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
        // Temporary files of an earlier, killed extraction into this folder go the first time.
        if (cleanedFolders_.insert(folder).second)
            removeStaleTemporaries(folder);
        writeFileAtomically(target, bytes);
        // The folder changed; the resolver learns the new names instead of reading it again.
        sharedPathResolver().noteCreated(target);
    }

    const Catalogue& catalogue_;
    std::string base_;
    ExtractOptions options_;
    IProgress* progress_;
    std::size_t visited_ = 0;
    std::string rel_;
    std::optional<std::string> problem_;
    std::size_t problemDepth_ = kNoProblem; // the stack size at which problem_ was set
    std::vector<Frame> stack_;
    std::unordered_set<std::string> cleanedFolders_;
};

std::size_t countNodes(const TreeNode* root)
{
    std::size_t n = 0;
    std::vector<const TreeNode*> pending{root};
    while (!pending.empty()) {
        const TreeNode* node = pending.back();
        pending.pop_back();
        ++n;
        for (const auto& child : node->children)
            pending.push_back(child.get());
    }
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
    // Nodes of one parent are extracted together, so that names clashing among them are seen.
    std::vector<const TreeNode*> group;
    for (std::size_t i = 0; i < nodes.size();) {
        if (nodes[i] == nullptr) {
            ++i;
            continue;
        }
        const TreeNode* parent = nodes[i]->parent;
        group.clear();
        for (; i < nodes.size() && (nodes[i] == nullptr || nodes[i]->parent == parent); ++i)
            if (nodes[i])
                group.push_back(nodes[i]);
        std::string relDir;
        std::optional<std::string> problem;
        for (const TreeNode* p = parent; p; p = p->parent) {
            if (auto reason = unsafeNameReason(p->text))
                problem = "refused \"" + p->text + "\": " + *reason;
        }
        if (parent)
            relDir = Catalogue::GetNodePath(parent);
        extractor.run(group, relDir, problem);
    }
    return std::move(extractor.report);
}

} // namespace dodari
