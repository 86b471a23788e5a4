"""Table sets beside the loads service's: one folder per service unit, each generating its own files.

A folder holds service.txt (what the unit is and where its code goes) and the tables of its own
types in the formats of the loads service's tables (types.txt, enums.txt, arrays.txt), its
operations (operations.txt) and, for a service that exchanges the loads service's types,
shared.txt: those types under the names this service registers them by. One C++ class serves
each XML type: a shared class is the loads service's, registered again under the service's names.
"""
import os

import soapgen as g

SCALAR_PARAMS = {
    'Integer': 'std::int32_t', 'Int64': 'std::int64_t', 'Double': 'double', 'Boolean': 'bool',
}
EXTRA_SCALARS = {
    # Wire types that the runtime carries as one of its kinds.
    'Short': ('std::int32_t', 'Int'),
    'UnsignedByte': ('std::int32_t', 'Int'),
    'XmlText': ('std::string', 'String'),
    'StreamBody': ('std::vector<std::uint8_t>', 'Bytes'),
}


def read_meta(folder):
    meta = {}
    for line in g.tables_lines('service.txt', folder):
        key, _, value = line.partition(' ')
        meta[key] = value
    return meta


def read_shared(folder):
    rows = []
    if not os.path.exists(os.path.join(folder, 'shared.txt')):
        return rows
    for line in g.tables_lines('shared.txt', folder):
        parts = line.split()
        rows.append({'what': parts[0], 'source': parts[1], 'name': parts[2],
                     'element': parts[3] if len(parts) > 3 else None})
    return rows


def read_operations(folder, meta):
    """Interfaces with their operations; a table without interface lines describes one."""
    interfaces = []
    for line in g.tables_lines('operations.txt', folder):
        parts = line.split()
        if parts[0] == 'interface':
            # interface <name> <guid> <namespace> <soap action or -> <document|rpc> <encoding>
            interfaces.append({'name': parts[1], 'guid': parts[2], 'ns': parts[3],
                               'action': '' if parts[4] == '-' else parts[4], 'style': parts[5],
                               'encoding': parts[6], 'ops': []})
            continue
        if not interfaces:
            interfaces.append({'name': meta['name'], 'guid': meta['guid'], 'ns': g.SERVICE_NS,
                               'action': g.SERVICE_NS + meta['name'] + '/%operationName%',
                               'style': 'document', 'encoding': 'utf-8', 'ops': []})
        ops = interfaces[-1]['ops']
        if parts[0] == 'op':
            # op <name> <result type or -> [<result element>]
            ops.append({'name': parts[1], 'result': None if parts[2] == '-' else parts[2],
                        'result_name': parts[3] if len(parts) > 3 else parts[1] + 'Result', 'params': []})
        else:
            ops[-1]['params'].append({'name': parts[0], 'type': parts[1], 'decl': parts[2],
                                      'item_name': parts[3] if len(parts) > 3 else None})
    return interfaces


def load_tables(folder):
    """Enumerations, arrays and classes of a folder; a missing table holds nothing."""
    def lines(name):
        return g.tables_lines(name, folder) if os.path.exists(os.path.join(folder, name)) else []
    enums = []
    for line in lines('enums.txt'):
        head, members = line.split(' : ')
        name, xml, ns = head.split()
        enums.append({'name': name, 'xml': xml, 'ns': ns, 'members': members.split()})
    arrays = {}
    for line in lines('arrays.txt'):
        name, xml, item, item_name, ns = line.split()
        arrays[name] = {'name': name, 'xml': xml, 'item': item, 'item_name': item_name, 'ns': ns}
    classes = []
    for line in lines('types.txt'):
        parts = line.split()
        if parts[0] == 'class':
            _, name, xml, element, ns = parts
            classes.append({'name': name, 'xml': xml, 'element': element, 'ns': ns, 'props': []})
        else:
            classes[-1]['props'].append({'name': parts[0], 'type': parts[1], 'flags': parts[2],
                                         'item_name': parts[3] if len(parts) > 3 else None})
    return enums, arrays, classes


def uri(ns):
    if ns.startswith('urn:') or '://' in ns:
        return ns
    return g.namespace_uri(ns)


class Set:
    def __init__(self, universe, folder):
        self.u = universe
        self.key = os.path.basename(folder)
        self.meta = read_meta(folder)
        self.prefix = self.meta['prefix']
        self.out = self.meta['out']
        self.cxx_ns = self.meta['namespace']
        self.common = self.meta.get('common', self.cxx_ns.split('::')[0])
        self.enums, arrays, self.classes = load_tables(folder)
        for c in self.classes:
            for p in c['props']:
                # "(Item)": the item element the runtime writes, not registered as an item name.
                name = p['item_name']
                p['registered'] = not (name and name.startswith('('))
                if name:
                    p['item_name'] = name.strip('()')
        self.scalars = []
        if os.path.exists(os.path.join(folder, 'scalars.txt')):
            for line in g.tables_lines('scalars.txt', folder):
                name, xml, ns = line.split()
                self.scalars.append({'name': name, 'xml': xml, 'ns': ns})
        self.scalar_by = {x['name']: x for x in self.scalars}
        self.arrays = list(arrays.values())
        self.interfaces = read_operations(folder, self.meta)
        self.shared = read_shared(folder)
        self.enum_by = {e['name']: e for e in self.enums}
        self.class_by = {c['name']: c for c in self.classes}
        self.array_by = {a['name']: a for a in self.arrays}

    # ------------------------------------------------------------ names

    def qual(self):
        return '::' + self.cxx_ns

    def find(self, t):
        """(what, set or None for the loads service, table row) of a type name of this set."""
        if '::' in t:
            other, name = t.split('::')
            return self.u.sets[other].find(name)
        for what, table in (('enum', self.enum_by), ('class', self.class_by), ('array', self.array_by)):
            if t in table:
                return what, self, table[t]
        for c in self.classes:
            # An element class stands for its content class.
            if c['element'] == t:
                return 'class', self, c
        for row in self.shared:
            # Another unit's own type, known here by the same name.
            if '::' in row['source'] and row['name'] == t:
                return self.find(row['source'])
        m = self.u.loads
        if t in m.enum_by:
            return 'enum', None, m.enum_by[t]
        if t in m.class_by:
            return 'class', None, m.class_by[t]
        if t in m.arrays:
            return 'array', None, m.arrays[t]
        raise KeyError('%s: unknown type %s' % (self.key, t))

    @staticmethod
    def cxx_of(owner, name):
        return ('%s::%s' % (owner.qual(), name)) if owner else '::tms::' + name

    @staticmethod
    def info_of(owner, name):
        return ('&%s::types::%s' % (owner.qual(), name)) if owner else '&::tms::types::' + name

    def describe(self, t):
        if t in g.SCALARS:
            cxx, kind = g.SCALARS[t]
            return cxx, kind, None
        if t == 'StreamBody':
            cxx, kind = EXTRA_SCALARS[t]
            return cxx, kind, '&%s::types::StreamBody' % self.qual()
        if t in EXTRA_SCALARS:
            cxx, kind = EXTRA_SCALARS[t]
            return cxx, kind, None
        if t in self.scalar_by:
            return 'std::string', 'String', None
        what, owner, row = self.find(t)
        if what == 'enum':
            return self.cxx_of(owner, row['name']), 'Enum', self.info_of(owner, row['name'])
        if what == 'class':
            return 'std::unique_ptr<%s>' % self.cxx_of(owner, row['name']), 'Object', self.info_of(owner, row['name'])
        item = row['item']
        if item in g.SIMPLE_ITEMS:
            cxx, kind = g.SIMPLE_ITEMS[item]
            return 'std::vector<%s>' % cxx, kind, None
        iwhat, iowner, irow = self.item_of(owner, item)
        if iwhat == 'enum':
            return 'std::vector<%s>' % self.cxx_of(iowner, irow['name']), 'EnumArray', self.info_of(iowner, irow['name'])
        return ('std::vector<std::unique_ptr<%s>>' % self.cxx_of(iowner, irow['name']), 'ObjectArray',
                self.info_of(iowner, irow['name']))

    def item_of(self, owner, item):
        """The item type of an array of `owner` (None: the loads service)."""
        return owner.find(item) if owner else self.u.loads_find(item)

    def check(self):
        """Every name a unit registers is its own once; every type named resolves."""
        names = [c['name'] for c in self.classes] + [c['element'] for c in self.classes if c['element'] != '-']
        names += [e['name'] for e in self.enums] + [a['name'] for a in self.arrays] + [x['name'] for x in self.scalars]
        names += [r['name'] for r in self.shared] + [r['element'] for r in self.shared if r['element']]
        dup = {n for n in names if names.count(n) > 1}
        assert not dup, (self.key, dup)
        for c in self.classes:
            for p in c['props']:
                assert p['name'] not in g.CXX_KEYWORDS and p['name'] != c['name'], (self.key, c['name'], p['name'])
                self.describe(p['type'])
        for i in self.interfaces:
            for op in i['ops']:
                if op['result']:
                    self.describe(op['result'])
                for p in op['params']:
                    assert p['name'] not in g.CXX_KEYWORDS, (self.key, op['name'], p['name'])
                    self.describe(p['type'])

    # ------------------------------------------------------------ what the unit registers

    def registered_enums(self):
        """(registered name, table row) of every enumeration, own ones first."""
        rows = [(e['name'], e) for e in self.enums]
        for s in self.shared:
            if s['what'] == 'enum':
                rows.append((s['name'], self.find(s['source'])[2]))
        return rows

    def registered_arrays(self):
        """(registered name, xml name, namespace, item info or None, item name)."""
        rows = []
        for a in self.arrays:
            rows.append((a['name'], a, self))
        for s in self.shared:
            if s['what'] == 'array':
                _, owner, row = self.find(s['source'])
                rows.append((s['name'], row, owner))
        out = []
        for name, row, owner in rows:
            item = row['item']
            if item in g.SIMPLE_ITEMS:
                info = None
            else:
                _, iowner, irow = self.item_of(owner, item)
                info = self.info_of(iowner, irow['name'])
            out.append((name, row['xml'], uri(row['ns']), info, row['item_name']))
        return out

    def shared_classes(self):
        rows = []
        for s in self.shared:
            if s['what'] == 'class':
                _, owner, row = self.find(s['source'])
                rows.append((self.info_of(owner, row['name']), s['name'], s['element'], row))
        return rows

    def has_stream(self):
        return any(p['type'] == 'StreamBody' for i in self.interfaces for op in i['ops'] for p in op['params'])


class Universe:
    def __init__(self, loads, folders):
        self.loads = loads
        self.sets = {}
        for folder in folders:
            s = Set(self, folder)
            self.sets[s.key] = s
        for s in self.sets.values():
            s.check()

    def loads_find(self, t):
        m = self.loads
        if t in m.enum_by:
            return 'enum', None, m.enum_by[t]
        return 'class', None, m.class_by[t]


# ---------------------------------------------------------------- types

def own_class_decl(s, c):
    o = ['// "%s" of %s\n' % (c['xml'], uri(c['ns'])),
         'struct %s : soap::Remotable {\n' % c['name'],
         '    %s();\n    ~%s() override;\n' % (c['name'], c['name'])]
    for p in c['props']:
        o.append('    soap::Prop<%s> %s;\n' % (s.describe(p['type'])[0], p['name']))
    o.append('};\n')
    if c['element'] != '-':
        o.append('struct %s final : %s {};\n' % (c['element'], c['name']))
    o.append('\n')
    return ''.join(o).replace('@C', s.common)


def gen_types_h(s):
    o = [g.BANNER, '// Message classes and enumerations of the %s %s that are its own, and the\n' % (
        s.meta['title'], s.meta['name']),
        '// registration of every type it exchanges under the names it gives them.\n',
        '#pragma once\n#include <cstdint>\n#include <memory>\n#include <optional>\n#include <span>\n#include <string>\n',
        '#include <vector>\n#include "platform/soap/Types.h"\n#include "%s/Registrations.h"\n' % s.out]
    for inc in s.meta.get('includes', '').split():
        o.append('#include "%s"\n' % inc)
    o.append('\nnamespace %s {\n\n' % s.cxx_ns)
    for e in s.enums:
        o.append('enum class %s : std::int32_t {\n' % e['name'])
        for mem in e['members']:
            o.append('    %s,\n' % g.member_ident(mem))
        o.append('};\n\n')
    for c in s.classes:
        o.append('struct %s;\n' % c['name'])
    if s.classes:
        o.append('\n')
    for c in s.classes:
        o.append(own_class_decl(s, c))
    o.append('namespace types {\n')
    for c in s.classes:
        o.append('extern const soap::TypeInfo %s;\n' % c['name'])
    for e in s.enums:
        o.append('extern const soap::TypeInfo %s;\n' % e['name'])
    if s.has_stream():
        o.append('extern const soap::TypeInfo StreamBody;\n')
    o.append('}  // namespace types\n\n')
    o.append('// Every type the unit registers, in order; an element class follows its content class.\n')
    o.append('std::span<const @C::TypeEntry> %sTypes();\n' % s.prefix)
    o.append('// Registers them with the SOAP runtime; later calls do nothing.\n')
    o.append('void Register%sTypes();\n' % s.prefix)
    o.append('// Withdraws them again, when the library that holds them is unloaded.\n')
    o.append('void Unregister%sTypes();\n\n}  // namespace %s\n' % (s.prefix, s.cxx_ns))
    return ''.join(o).replace('@C', s.common)


def registered_items(c):
    return [p for p in c['props'] if p['item_name'] and p.get('registered', True)]


def item_table(name, c):
    items = registered_items(c)
    if not items:
        return ''
    return 'constexpr @C::ItemName kItems%s[] = {%s};\n' % (
        name, ', '.join('{"%s", %s}' % (p['name'], g.cxx_string(p['item_name'])) for p in items))


def class_info(s, c, name):
    always = 'true' if c['props'] and all(p['flags'][0] == 'a' for p in c['props']) else 'false'
    props = 'k%sProps' % c['name'] if c['props'] else '{}'
    return ('{soap::TypeInfo::Form::Class, "%s", "%s", %s, %s, &soap::Create<%s::%s>, {}, nullptr, nullptr, %s}' % (
        name, c['xml'], g.cxx_string(uri(c['ns'])), props, s.qual(), c['name'], always))


def gen_types_cpp(s):
    q = s.qual()
    o = [g.BANNER, '#include "%s/%sTypes.h"\n\n#include <deque>\n#include "platform/soap/Access.h"\n' % (s.out, s.prefix),
         '#include "platform/soap/Registry.h"\n\nnamespace %s {\n\n' % s.cxx_ns]
    for c in s.classes:
        o.append('%s::%s() = default;\n%s::~%s() = default;\n' % (c['name'], c['name'], c['name'], c['name']))
    o.append('\nnamespace types {\nnamespace {\n\n')
    for c in s.classes:
        if not c['props']:
            continue
        o.append('constexpr soap::PropInfo k%sProps[] = {\n' % c['name'])
        for p in c['props']:
            cxx, kind, info = s.describe(p['type'])
            item = g.cxx_string(p['item_name']) if p['item_name'] else 'nullptr'
            o.append('    {"%s", soap::Kind::%s, %s, %s, %s, soap::Access<&%s::%s::%s>()},\n' % (
                p['name'], kind, g.FLAGS[p['flags']], info or 'nullptr', item, q, c['name'], p['name']))
        o.append('};\n')
    o.append('\n')
    for c in s.classes:
        if c['element'] != '-':
            o.append('constexpr soap::TypeInfo k%sElement%s;\n' % (c['name'], class_info(s, c, c['element'])))
    o.append('\n')
    enums = s.registered_enums()
    for name, e in enums:
        o.append('constexpr const char* k%sMembers[] = {%s};\n' % (name, ', '.join(g.cxx_string(x) for x in e['members'])))
    o.append('\n')
    own_enums = {e['name'] for e in s.enums}
    for name, e in enums:
        if name in own_enums:
            continue
        o.append('constexpr soap::TypeInfo k%s{soap::TypeInfo::Form::Enum, "%s", "%s", %s, {}, nullptr, {k%sMembers}};\n' % (
            name, name, e['xml'], g.cxx_string(uri(e['ns'])), name))
    for name, xml, ns, info, item_name in s.registered_arrays():
        o.append('constexpr soap::TypeInfo kArray%s{soap::TypeInfo::Form::Array, "%s", "%s", %s, {}, nullptr, {}, %s, "%s"};\n' % (
            name, name, xml, g.cxx_string(ns), info or 'nullptr', item_name))
    for x in s.scalars:
        o.append('constexpr soap::TypeInfo kScalar%s{soap::TypeInfo::Form::Scalar, "%s", "%s", %s, {}, nullptr, {}};\n' % (
            x['name'], x['name'], x['xml'], g.cxx_string(uri(x['ns']))))
    shared = s.shared_classes()
    o.append('\n')
    for c in s.classes:
        o.append(item_table(c['name'], c))
    for _, name, _, row in shared:
        o.append(item_table(name, row))
    if shared:
        o.append('\n// The loads service\'s classes under the names this service registers them by.\n')
        o.append('constexpr @C::SharedClass kShared[] = {\n')
        for info, name, element, row in shared:
            items = ', kItems%s' % name if registered_items(row) else ''
            o.append('    {%s, "%s", "%s"%s},\n' % (info, name, element, items))
        o.append('};\n')
    o.append('\n}  // namespace\n\n')
    for c in s.classes:
        o.append('constinit const soap::TypeInfo %s%s;\n' % (c['name'], class_info(s, c, c['name'])))
    for name, e in enums:
        if name in own_enums:
            o.append('constinit const soap::TypeInfo %s{soap::TypeInfo::Form::Enum, "%s", "%s", %s, {}, nullptr, {k%sMembers}};\n' % (
                name, name, e['xml'], g.cxx_string(uri(e['ns'])), name))
    if s.has_stream():
        o.append('// Bytes travel as base64 text; the type lies in the WCF message namespace.\n')
        o.append('constinit const soap::TypeInfo StreamBody{soap::TypeInfo::Form::Scalar, "StreamBody", "StreamBody", %s, {}, nullptr, {}};\n' % (
            g.cxx_string(g.MESSAGE_NS)))
    o.append('\n}  // namespace types\n\n')
    o.append('std::span<const @C::TypeEntry> %sTypes() {\n' % s.prefix)
    if shared:
        o.append('    static const std::deque<soap::TypeInfo> shared = @C::Renamed(types::kShared);\n')
    o.append('    static const std::vector<@C::TypeEntry> entries = [] {\n')
    o.append('        std::vector<@C::TypeEntry> e;\n')
    for name, _ in enums:
        o.append('        e.push_back({&types::%s%s, false});\n' % ('' if name in own_enums else 'k', name))
    for name, *_ in s.registered_arrays():
        o.append('        e.push_back({&types::kArray%s, false});\n' % name)
    if s.has_stream():
        o.append('        e.push_back({&types::StreamBody, false});\n')
    for x in s.scalars:
        o.append('        e.push_back({&types::kScalar%s, false});\n' % x['name'])
    for c in s.classes:
        items = ', types::kItems%s' % c['name'] if registered_items(c) else ''
        o.append('        e.push_back({&types::%s, false%s});\n' % (c['name'], items))
        if c['element'] != '-':
            o.append('        e.push_back({&types::k%sElement, true});\n' % c['name'])
    if shared:
        o.append('        for (size_t i = 0; i < shared.size(); i += 2) {\n')
        o.append('            e.push_back({&shared[i], false, types::kShared[i / 2].items});\n')
        o.append('            e.push_back({&shared[i + 1], true});\n        }\n')
    o.append('        return e;\n    }();\n    return entries;\n}\n\n')
    o.append('void Register%sTypes() {\n    static const bool done = (@C::RegisterTypes(%sTypes()), true);\n' % (
        s.prefix, s.prefix))
    o.append('    (void)done;\n}\n\n')
    o.append('void Unregister%sTypes() { @C::UnregisterTypes(%sTypes()); }\n\n}  // namespace %s\n' % (
        s.prefix, s.prefix, s.cxx_ns))
    return ''.join(o).replace('@C', s.common)


# ---------------------------------------------------------------- services

def param_cxx(s, p):
    t = p['type']
    if t in SCALAR_PARAMS and p['decl'] != 'n':
        return SCALAR_PARAMS[t]
    if t == 'string':
        return 'const std::string&'
    if t in ('TXSDecimal', 'TXSDateTime'):
        value = 'soap::XsDecimal' if t == 'TXSDecimal' else 'soap::XsDateTime'
        # Not nillable: a value must be given. Nillable: may be left empty.
        return 'const std::optional<%s>&' % value if p['decl'] == 'n' else 'const %s&' % value
    if t == 'StreamBody':
        return 'const std::vector<std::uint8_t>&'
    cxx, kind, _ = s.describe(t)
    if kind == 'Enum':
        return cxx
    if kind == 'Object':
        return 'const %s*' % cxx[len('std::unique_ptr<'):-1]
    return 'const %s&' % cxx


def result_cxx(s, op):
    return 'std::unique_ptr<%s>' % s.describe(op['result'])[0][len('std::unique_ptr<'):-1]


def signature(s, op, qualifier=''):
    params = ', '.join('%s %s' % (param_cxx(s, p), p['name']) for p in op['params'])
    return '%s %s%s(%s)' % (result_cxx(s, op), qualifier, op['name'], params)


def has_client(s):
    return s.meta.get('client') == 'yes'


def gen_service_h(s):
    o = [g.BANNER, '// The %s %s: its interface and its registration.\n' % (s.meta['title'], s.meta['name']),
         '#pragma once\n#include <memory>\n']
    if has_client(s):
        o.append('#include "platform/soap/Client.h"\n')
    else:
        o.append('#include "platform/soap/Service.h"\n')
    o.append('#include "%s/%sTypes.h"\n\nnamespace %s {\n\n' % (s.out, s.prefix, s.cxx_ns))
    if has_client(s):
        i = s.interfaces[0]
        o.append('// %s\nclass %s {\npublic:\n    virtual ~%s() = default;\n' % (i['guid'], i['name'], i['name']))
        for op in i['ops']:
            o.append('    virtual %s = 0;\n' % signature(s, op))
        o.append('};\n\n')
    o.append('// The interfaces and their bindings, registered with the SOAP runtime with every message type.\n')
    for i in s.interfaces:
        o.append('const soap::ServiceInfo& %sService();\n' % i['name'])
    o.append('std::span<const @C::InterfaceEntry> %sInterfaces();\n' % s.prefix)
    o.append('void Register%s();\nvoid Unregister%s();\n' % (s.prefix, s.prefix))
    if has_client(s):
        i = s.interfaces[0]
        o.append('\n// An %s bound to an HTTP transport; the address must be given.\n' % i['name'])
        o.append('std::unique_ptr<%s> New%s(@C::DocumentSettings settings);\n' % (i['name'], i['name']))
    o.append('\n}  // namespace %s\n' % s.cxx_ns)
    return ''.join(o).replace('@C', s.common)


def param_flags(p):
    return 'soap::kNillable' if p['decl'] == 'n' else '0'


def gen_service_cpp(s):
    o = [g.BANNER, '#include "%s/%sService.h"\n\n#include "platform/soap/Access.h"\n' % (s.out, s.prefix),
         '#include "platform/soap/Registry.h"\n\nnamespace %s {\nnamespace {\n\n' % s.cxx_ns]
    for n, i in enumerate(s.interfaces):
        tag = '' if len(s.interfaces) == 1 else str(n + 1)
        for k, op in enumerate(i['ops']):
            if not op['params']:
                continue
            o.append('const soap::ParamInfo kParams%s_%d[] = {\n' % (tag, k))
            for p in op['params']:
                cxx, kind, info = s.describe(p['type'])
                item = g.cxx_string(p['item_name']) if p['item_name'] else 'nullptr'
                extra = ''
                if kind == 'ObjectArray':
                    item_cls = cxx[len('std::vector<std::unique_ptr<'):-2]
                    extra = ', &soap::ObjectVector<%s>::count, &soap::ObjectVector<%s>::item' % (item_cls, item_cls)
                o.append('    {"%s", soap::Kind::%s, %s, %s, %s%s},\n' % (
                    p['name'], kind, param_flags(p), info or 'nullptr', item, extra))
            o.append('};\n')
        o.append('\nconst soap::OperationInfo kOperations%s[] = {\n' % tag)
        for k, op in enumerate(i['ops']):
            params = 'kParams%s_%d' % (tag, k) if op['params'] else '{}'
            if op['result'] is None:
                kind, info = 'String', 'nullptr'
                result_name = ''
            else:
                _, kind, info = s.describe(op['result'])
                result_name = op['result_name']
                if kind == 'ObjectArray':
                    info = info  # the item class; the runtime reads one item element per entry
            o.append('    {"%s", "%s", soap::Kind::%s, %s, %s},\n' % (op['name'], result_name, kind, info or 'nullptr', params))
        o.append('};\n\n')
        style = 'soap::Style::Document' if i['style'] == 'document' else 'soap::Style::RpcEncoded'
        o.append('const soap::ServiceInfo kService%s{"%s", %s, %s, %s, kOperations%s};\n\n' % (
            tag, i['name'], g.cxx_string(uri(i['ns'])), g.cxx_string(i['action']), style, tag))
    if has_client(s):
        i = s.interfaces[0]
        o.append('template <class T>\nstd::unique_ptr<T> Take(soap::Result result) {\n')
        o.append('    return std::unique_ptr<T>(static_cast<T*>(result.object.release()));\n}\n\n')
        o.append('class %sClient final : public %s {\npublic:\n' % (s.prefix, i['name']))
        o.append('    explicit %sClient(@C::DocumentSettings settings)\n' % s.prefix)
        o.append('        : maxStreamBytes_(settings.maxStreamBytes), client_(kService, std::move(settings.soap)) {}\n\n')
        for k, op in enumerate(i['ops']):
            o.append('    %s override {\n' % signature(s, op))
            args = []
            for n, p in enumerate(op['params']):
                t = p['type']
                kind = s.describe(t)[1]
                if kind == 'Enum':
                    o.append('        const std::int32_t a%d = static_cast<std::int32_t>(%s);\n' % (n, p['name']))
                    args.append('&a%d' % n)
                elif t in ('TXSDecimal', 'TXSDateTime') and p['decl'] != 'n':
                    value = 'soap::XsDecimal' if t == 'TXSDecimal' else 'soap::XsDateTime'
                    o.append('        const std::optional<%s> a%d = %s;\n' % (value, n, p['name']))
                    args.append('&a%d' % n)
                elif kind == 'Object':
                    args.append('static_cast<const soap::Remotable*>(%s)' % p['name'])
                elif t == 'StreamBody':
                    o.append('        @C::CheckStream(%s, "%s", maxStreamBytes_);\n' % (p['name'], p['name']))
                    args.append('&' + p['name'])
                else:
                    args.append('&' + p['name'])
            result = result_cxx(s, op)[len('std::unique_ptr<'):-1]
            if args:
                o.append('        const void* args[] = {%s};\n' % ', '.join(args))
                o.append('        return Take<%s>(client_.call(kOperations[%d], args));\n' % (result, k))
            else:
                o.append('        return Take<%s>(client_.call(kOperations[%d], {}));\n' % (result, k))
            o.append('    }\n')
        o.append('\nprivate:\n    std::size_t maxStreamBytes_;\n    soap::Client client_;\n};\n\n')
    o.append('}  // namespace\n\n')
    for n, i in enumerate(s.interfaces):
        tag = '' if len(s.interfaces) == 1 else str(n + 1)
        o.append('const soap::ServiceInfo& %sService() { return kService%s; }\n' % (i['name'], tag))
    o.append('\nstd::span<const @C::InterfaceEntry> %sInterfaces() {\n' % s.prefix)
    o.append('    static constexpr @C::InterfaceEntry kInterfaces[] = {\n')
    for n, i in enumerate(s.interfaces):
        tag = '' if len(s.interfaces) == 1 else str(n + 1)
        o.append('        {&kService%s, "%s", "%s"},\n' % (tag, i['guid'], '' if i['encoding'] == '-' else i['encoding']))
    o.append('    };\n    return kInterfaces;\n}\n')
    o.append('\nvoid Register%s() {\n' % s.prefix)
    for n, i in enumerate(s.interfaces):
        tag = '' if len(s.interfaces) == 1 else str(n + 1)
        o.append('    soap::Registry::Instance().addService(kService%s);\n' % tag)
    o.append('    Register%sTypes();\n}\n\n' % s.prefix)
    o.append('void Unregister%s() {\n' % s.prefix)
    for n, i in enumerate(s.interfaces):
        tag = '' if len(s.interfaces) == 1 else str(n + 1)
        o.append('    soap::Registry::Instance().removeService(kService%s);\n' % tag)
    o.append('    Unregister%sTypes();\n}\n\n' % s.prefix)
    if has_client(s):
        i = s.interfaces[0]
        o.append('std::unique_ptr<%s> New%s(@C::DocumentSettings settings) {\n' % (i['name'], i['name']))
        o.append('    return std::make_unique<%sClient>(std::move(settings));\n}\n\n' % s.prefix)
    o.append('// Registered while the library loads and withdrawn when it unloads: the registry belongs to\n')
    o.append('// the platform library and outlives this one.\n')
    o.append('namespace {\nstruct Registration {\n    Registration() { Register%s(); }\n' % s.prefix)
    o.append('    ~Registration() { Unregister%s(); }\n};\nconst Registration kRegistration;\n}  // namespace\n\n' % s.prefix)
    o.append('}  // namespace %s\n' % s.cxx_ns)
    return ''.join(o).replace('@C', s.common)


COMMON = """// What the generated units of this folder share: the list of a unit's type registrations,
// the loads service's classes registered under another unit's names, and registering a list.
#pragma once
#include <cstddef>
#include <deque>
#include <span>
#include "platform/soap/Registry.h"
@CLIENT_INCLUDES
namespace @C {

// The item element of an array property of a class.
struct ItemName {
    const char* property;
    const char* item;
};

// One type registration of a unit; an element class follows its content class. The item names
// come from the tables rather than from the class's properties: registration runs while the
// libraries load, before another unit's property tables may be initialised.
struct TypeEntry {
    const soap::TypeInfo* type;
    bool element;
    std::span<const ItemName> items = {};
};

// A class of the loads service that another unit registers under its own names.
struct SharedClass {
    const soap::TypeInfo* type;
    const char* name;
    const char* element;
    std::span<const ItemName> items = {};
};

// What the registry does not keep of an interface: its identifier and its WSDL encoding.
struct InterfaceEntry {
    const soap::ServiceInfo* service;
    const char* guid;
    const char* encoding;  // empty when the unit names none
};

// The descriptors of shared classes under the unit's names: the same XML identity, properties
// and class, so one C++ class serves each XML type. Content and element class alternate.
inline std::deque<soap::TypeInfo> Renamed(std::span<const SharedClass> shared) {
    std::deque<soap::TypeInfo> out;  // a deque: the registry keeps the addresses
    for (const SharedClass& s : shared) {
        soap::TypeInfo content = *s.type;
        content.name = s.name;
        out.push_back(content);
        soap::TypeInfo element = *s.type;
        element.name = s.element;
        out.push_back(element);
    }
    return out;
}

// Registers each type, then the item names of a content class's array properties.
inline void RegisterTypes(std::span<const TypeEntry> entries) {
    soap::Registry& r = soap::Registry::Instance();
    for (const TypeEntry& e : entries) {
        if (e.element) {
            r.addElement(*e.type);
            continue;
        }
        r.addType(*e.type);
        for (const ItemName& i : e.items) r.addItemName(*e.type, i.property, i.item);
    }
}

inline void UnregisterTypes(std::span<const TypeEntry> entries) {
    soap::Registry& r = soap::Registry::Instance();
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) r.removeType(*it->type);
}
@CLIENT
}  // namespace @C
"""

CLIENT = """
// A document service client: the SOAP client's settings and the largest byte stream a call may
// send (a file or an image travels whole in one message, as base64).
struct DocumentSettings {
    soap::ClientSettings soap;
    std::size_t maxStreamBytes = 16u << 20;
};

// Refuses a byte stream above the limit before anything is sent.
inline void CheckStream(const std::vector<std::uint8_t>& bytes, const char* parameter, std::size_t limit) {
    if (bytes.size() <= limit) return;
    throw core::Exception("The parameter " + std::string(parameter) + " holds " + std::to_string(bytes.size()) +
                          " bytes, more than the limit of " + std::to_string(limit));
}
"""


def gen_common(sets):
    s = sets[0]
    client = any(has_client(x) for x in sets)
    text = COMMON.replace('@CLIENT_INCLUDES', '#include <cstdint>\n#include <string>\n#include <vector>\n'
                          '#include "platform/core/Exceptions.h"\n#include "platform/soap/Client.h"\n' if client else '')
    text = text.replace('@CLIENT', CLIENT if client else '')
    return g.BANNER + text.replace('@C', s.common)


def generate(universe):
    """{output folder: {file name: text}} for every set."""
    out = {}
    by_folder = {}
    for s in universe.sets.values():
        by_folder.setdefault(s.out, []).append(s)
        files = out.setdefault(s.out, {})
        files['%sTypes.h' % s.prefix] = gen_types_h(s)
        files['%sTypes.cpp' % s.prefix] = gen_types_cpp(s)
        files['%sService.h' % s.prefix] = gen_service_h(s)
        files['%sService.cpp' % s.prefix] = gen_service_cpp(s)
    for folder, sets in by_folder.items():
        out[folder]['Registrations.h'] = gen_common(sets)
    return out
