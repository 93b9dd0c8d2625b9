#pragma once
// Intrinsics that read an item's properties and change its plain fields:
// position, centre and footprint, record fields, shape information, weights,
// containers, directions, box relations, range and reach. None starts an
// event or queues a request; all reach the world only through the host.

#include <cstdint>

struct IntrinsicCall;

namespace intrinsics {

// The direction from (fx, fy) toward (tx, ty), 0 to 7 clockwise from north.
// A point on the origin, and a step straight west, give 1: the rule's own
// answers, which the scripts were written against.
std::uint8_t direction_between(std::int32_t fx, std::int32_t fy, std::int32_t tx, std::int32_t ty);

namespace item_props {

// Position, centre and size.
std::int32_t get_x(IntrinsicCall& call);
std::int32_t get_y(IntrinsicCall& call);
std::int32_t get_z(IntrinsicCall& call);
std::int32_t get_cx(IntrinsicCall& call);
std::int32_t get_cy(IntrinsicCall& call);
std::int32_t get_cz(IntrinsicCall& call);
std::int32_t get_point(IntrinsicCall& call);
std::int32_t get_footpad(IntrinsicCall& call);

// Record fields.
std::int32_t get_shape(IntrinsicCall& call);
std::int32_t set_shape(IntrinsicCall& call);
std::int32_t get_frame(IntrinsicCall& call);
std::int32_t set_frame(IntrinsicCall& call);
std::int32_t get_q(IntrinsicCall& call);
std::int32_t set_q(IntrinsicCall& call);
std::int32_t get_quality(IntrinsicCall& call);
std::int32_t set_quality(IntrinsicCall& call);
std::int32_t get_quantity(IntrinsicCall& call);
std::int32_t set_quantity(IntrinsicCall& call);
std::int32_t get_unk_egg_type(IntrinsicCall& call);
std::int32_t get_status(IntrinsicCall& call);
std::int32_t or_status(IntrinsicCall& call);
std::int32_t and_status(IntrinsicCall& call);
std::int32_t get_npc_array(IntrinsicCall& call);
std::int32_t get_map_array(IntrinsicCall& call);
std::int32_t set_map_array(IntrinsicCall& call);
std::int32_t get_egg_x_range(IntrinsicCall& call);
std::int32_t get_egg_y_range(IntrinsicCall& call);
std::int32_t set_egg_x_range(IntrinsicCall& call);
std::int32_t set_egg_y_range(IntrinsicCall& call);
std::int32_t get_mon_id(IntrinsicCall& call);

// Shape information and weights.
std::int32_t get_family(IntrinsicCall& call);
std::int32_t get_family_of_type(IntrinsicCall& call);
std::int32_t get_type_flag(IntrinsicCall& call);
std::int32_t is_explosive(IntrinsicCall& call);
std::int32_t get_weight(IntrinsicCall& call);
std::int32_t get_weight_including_contents(IntrinsicCall& call);
std::int32_t get_surface_weight(IntrinsicCall& call);

// Containers and relations.
std::int32_t get_container(IntrinsicCall& call);
std::int32_t get_root_container(IntrinsicCall& call);
std::int32_t get_ethereal_top(IntrinsicCall& call);
std::int32_t is_npc(IntrinsicCall& call);
std::int32_t get_dir_to_coords(IntrinsicCall& call);
std::int32_t get_dir_from_coords(IntrinsicCall& call);
std::int32_t get_dir_to_item(IntrinsicCall& call);
std::int32_t get_dir_from_item(IntrinsicCall& call);
std::int32_t overlaps(IntrinsicCall& call);
std::int32_t is_on(IntrinsicCall& call);
std::int32_t get_range(IntrinsicCall& call);
std::int32_t can_reach(IntrinsicCall& call);

}  // namespace item_props
}  // namespace intrinsics
