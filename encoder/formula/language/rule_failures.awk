# Edits the generated parser so that its rule functions never throw: where
# the generated code throws NoViableAltException or FailedPredicateException,
# the rule logs the failure under its own name and returns a null context
# (the rule's exit step still runs on the way out). Reads the generated
# source and writes the edited one to the file named by -v out=<file>.
BEGIN { rule = ""; edited = 0 }
{
    line = $0
    # A rule function: "<Parser>::<Name>Context* <Parser>::<rule>(...) {".
    if (line ~ /^[A-Za-z_0-9]+::[A-Za-z_0-9]+Context\* [A-Za-z_0-9]+::[a-z_0-9]+\(/) {
        header = line
        sub(/\(.*/, "", header)
        sub(/.*::/, "", header)
        rule = header
    }
    if (index(line, "throw NoViableAltException(this);") > 0) {
        sub(/throw NoViableAltException\(this\);/,
            "{ antlr_pp::report_no_viable_alt(this, \"" rule "\"); return nullptr; }", line)
        ++edited
    }
    if (index(line, "throw FailedPredicateException(this, ") > 0) {
        sub(/throw FailedPredicateException\(this, /,
            "{ antlr_pp::report_failed_predicate(this, \"" rule "\", ", line)
        sub(/\);[ \t]*$/, "); return nullptr; }", line)
        ++edited
    }
    print line > out
}
END {
    if (edited == 0) { print "rule_failures.awk: no throw site found" > "/dev/stderr"; exit 1 }
}
