# Unity batches: the files compiled on their own, outside their target's
# batches, because they define a name that another file of the same batch
# defines too (an anonymous-namespace helper or constant of the same name).
# Folding such a duplicate into a shared header takes its file off this list.
# Paths are relative to the source root.
set(QUENLO_UNITY_APART
  # The tests' main stays an object of its own, so a benchmark that links
  # the test support for its main-loop helpers keeps its own main.
  tests/support/test_main.cc
  app/controller/apps/admin/tariff_list_controller.cc
  app/controller/apps/workspace/reference/ws_org_list_controller.cc
  app/core/logs/quenlo_log_format.cc
  app/core/logs/support_log_archive.cc
  app/helpers/services/messages/app_message_catalog.cc
  app/helpers/services/os_notifications/push_registration_service.cc
  app/helpers/services/permissions/permission_localizer.cc
  app/helpers/services/session/session_check_service.cc
  app/helpers/services/storage/preferences_store.cc
  app/helpers/widgets/admin/admin_users_table_box.cc
  app/helpers/widgets/admin/org_edit_dialog.cc
  app/helpers/widgets/admin/org_requisite_dialogs.cc
  app/helpers/widgets/admin/promo_edit_dialog.cc
  app/helpers/widgets/admin/tariff_info_dialog.cc
  app/helpers/widgets/admin/tariff_terms_dialog.cc
  app/helpers/widgets/admin/unit_dialogs.cc
  app/helpers/widgets/documents/document_preview_dialog.cc
  app/helpers/widgets/documents/documents_dialog.cc
  app/helpers/widgets/markdown/markdown_tags.cc
  app/helpers/widgets/my_button.cc
  app/helpers/widgets/picker_dialogs.cc
  app/helpers/widgets/report_modal_template.cc
  app/view/apps/admin/admin_inbox_delivery_dialog.cc
  app/view/apps/admin/anonymous_cookie_list_screen.cc
  app/view/apps/admin/broadcast_view_dialog.cc
  app/view/apps/admin/user_audit_card.cc
  app/view/apps/support/issues/issue_compose_dialog.cc
  app/view/apps/workspace/reference/ws_member_card_dialog.cc
  app/view/apps/workspace/warehouses/ws_stock_list_screen.cc
  app/view/apps/workspace/workspace_card_dialog.cc
  app/view/profile/account_deletion.cc
  tests/integration/workspace/workspace_use_cases_test.cc
  tests/support/test_certificate.cc
  tests/unit/admin/accounts_controllers_test.cc
  tests/unit/admin/tariff_list_test.cc
  tests/unit/auth/form_controllers_test.cc
  tests/unit/auth/oauth_callback_controller_test.cc
  tests/unit/generic_table/server_paged_frame_test.cc
  tests/unit/generic_table/table_model_test.cc
  tests/unit/office/xlsx_test.cc
  tests/unit/plans/report_models_test.cc
)

# Marks the listed files of every target below `dir` to compile on their own.
function(quenlo_unity_apart dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(target_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE path)
      cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE relative)
      if(relative IN_LIST QUENLO_UNITY_APART)
        set_source_files_properties(${path} TARGET_DIRECTORY ${target}
          PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
  get_property(children DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(child IN LISTS children)
    quenlo_unity_apart(${child})
  endforeach()
endfunction()
