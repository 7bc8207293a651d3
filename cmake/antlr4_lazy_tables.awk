# Edits a generated lexer or parser so that its tables (the deserialized
# state machine, the decision caches and the token names) are built by the
# first object of the class instead of by a static initialiser when the
# library is loaded: the static Initializer object goes, and the
# constructor builds it once, as a function-local static (thread-safe).
# Reads the generated source and writes the edited one to the file named by
# -v out=<file>.
BEGIN { constructors = 0; removed = 0 }
{
    line = $0
    if (line ~ /^[A-Za-z_0-9]+::Initializer [A-Za-z_0-9]+::_init;[ \t]*$/) {
        ++removed
        next
    }
    print line > out
    # The constructor: "<Class>::<Class>(...) : <Base>(...) {".
    if (line ~ /^[A-Za-z_0-9]+::[A-Za-z_0-9]+\(.*\) : [A-Za-z_0-9]+\(.*\) \{[ \t]*$/) {
        split(line, parts, /::|\(/)
        if (parts[1] == parts[2]) {
            print "  static const Initializer tables;" > out
            print "  (void)tables;" > out
            ++constructors
        }
    }
}
END {
    if (constructors != 1 || removed != 1) {
        print "antlr4_lazy_tables.awk: expected one constructor and one static Initializer, found " \
            constructors " and " removed > "/dev/stderr"
        exit 1
    }
}
